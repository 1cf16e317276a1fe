#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "core/base/tagged_variant.h"
#include "core/wire/message_values.h"

namespace brindlepot::core {

// ControlEvent's kinds, apart so that they are complete in its base list.
struct ControlEventKinds {
  struct Connected {
    bool starts_local;  // this computer's devices are the pair's input source
    bool operator==(const Connected&) const = default;
  };
  struct ConnectionLost {
    bool operator==(const ConnectionLost&) const = default;
  };
  struct EdgeCrossedOutbound {
    ScreenEdge edge;  // this screen's edge that the pointer left through
    double y_ratio;
    bool operator==(const EdgeCrossedOutbound&) const = default;
  };
  struct RemoteAcceptedEntry {
    bool operator==(const RemoteAcceptedEntry&) const = default;
  };
  struct RemoteRejectedEntry {
    bool operator==(const RemoteRejectedEntry&) const = default;
  };
  struct RemoteReportedExit {
    ScreenEdge edge;  // the peer's edge that the pointer left through
    double y_ratio;
    bool operator==(const RemoteReportedExit&) const = default;
  };
  struct LocalEntryApplied {
    bool operator==(const LocalEntryApplied&) const = default;
  };
  struct EmergencyRelease {
    bool operator==(const EmergencyRelease&) const = default;
  };
  struct ClearEmergency {
    bool operator==(const ClearEmergency&) const = default;
  };
  struct PeerReclaimedPointer {
    bool operator==(const PeerReclaimedPointer&) const = default;
  };
  struct PeerHandedBackPointer {
    bool operator==(const PeerHandedBackPointer&) const = default;
  };
};

// One input to the pointer-ownership state machine. Built from one kind's data:
// `machine.apply(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5})`.
class ControlEvent
    : public ControlEventKinds,
      public TaggedVariant<ControlEventKinds::Connected, ControlEventKinds::ConnectionLost,
                           ControlEventKinds::EdgeCrossedOutbound, ControlEventKinds::RemoteAcceptedEntry,
                           ControlEventKinds::RemoteRejectedEntry, ControlEventKinds::RemoteReportedExit,
                           ControlEventKinds::LocalEntryApplied, ControlEventKinds::EmergencyRelease,
                           ControlEventKinds::ClearEmergency, ControlEventKinds::PeerReclaimedPointer,
                           ControlEventKinds::PeerHandedBackPointer> {
 public:
  using TaggedVariant::TaggedVariant;

  // In declared order; Kind's values (the kind byte) follow the same order.
  enum class Kind : std::uint8_t {
    Connected,
    ConnectionLost,
    EdgeCrossedOutbound,
    RemoteAcceptedEntry,
    RemoteRejectedEntry,
    RemoteReportedExit,
    LocalEntryApplied,
    EmergencyRelease,
    ClearEmergency,
    PeerReclaimedPointer,
    PeerHandedBackPointer,
  };

  Kind kind() const { return static_cast<Kind>(index()); }

  // "connected", "edge_crossed_outbound", …: the name in logs and in the refusal's text.
  std::string_view name() const;
};

std::string_view control_event_name(ControlEvent::Kind kind);

// `EdgeCrossedOutbound { edge: right, y_ratio: 0.5 }`, `ConnectionLost`, …
std::ostream& operator<<(std::ostream& out, const ControlEvent& event);

}  // namespace brindlepot::core
