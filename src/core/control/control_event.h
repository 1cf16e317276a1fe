#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/wire/message_values.h"

namespace brindlepot::core {

// One input to the pointer-ownership state machine. Built from one kind's data:
// `machine.apply(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5})`.
class ControlEvent {
 public:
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

  // In declared order; Kind's values (the kind byte) follow the same order.
  using Data = std::variant<Connected, ConnectionLost, EdgeCrossedOutbound, RemoteAcceptedEntry, RemoteRejectedEntry,
                            RemoteReportedExit, LocalEntryApplied, EmergencyRelease, ClearEmergency,
                            PeerReclaimedPointer, PeerHandedBackPointer>;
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

  template <class T>
  static constexpr bool is_kind_v = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_same_v<T, std::variant_alternative_t<I, Data>> || ...);
  }
  (std::make_index_sequence<std::variant_size_v<Data>>{});

  template <class T>
  requires(is_kind_v<std::remove_cvref_t<T>>) ControlEvent(T&& data)
      : data_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const Data& data() const { return data_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }

  // "connected", "edge_crossed_outbound", …: the name in logs and in the refusal's text.
  std::string_view name() const;

  bool operator==(const ControlEvent&) const = default;

 private:
  Data data_;
};

std::string_view control_event_name(ControlEvent::Kind kind);

// `EdgeCrossedOutbound { edge: right, y_ratio: 0.5 }`, `ConnectionLost`, …
std::ostream& operator<<(std::ostream& out, const ControlEvent& event);

}  // namespace brindlepot::core
