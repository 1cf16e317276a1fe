#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "core/base/tagged_variant.h"
#include "core/wire/message_values.h"

namespace brindlepot::core {

// ControlEffect's kinds, apart so that they are complete in its base list.
struct ControlEffectKinds {
  // Tell the peer that the pointer left this screen.
  struct SendLeaveScreen {
    ScreenEdge edge;
    double y_ratio;
    bool operator==(const SendLeaveScreen&) const = default;
  };
  // Tell the peer where the pointer entered this screen.
  struct SendEnterScreen {
    ScreenEdge edge;
    double y_ratio;
    bool operator==(const SendEnterScreen&) const = default;
  };
  // Forget what was forwarded as held and tell the peer to release everything.
  struct ReleaseForwardedInputs {
    bool operator==(const ReleaseForwardedInputs&) const = default;
  };
  // Release every key and button injected here on the peer's behalf.
  struct ReleaseInjectedInputs {
    bool operator==(const ReleaseInjectedInputs&) const = default;
  };
  struct ResumeLocalInput {
    bool operator==(const ResumeLocalInput&) const = default;
  };
  struct SuppressLocalInput {
    bool operator==(const SuppressLocalInput&) const = default;
  };
  // Put the local cursor at the entry point on that edge.
  struct WarpToEntry {
    ScreenEdge edge;
    double y_ratio;
    bool operator==(const WarpToEntry&) const = default;
  };
  // Put the local cursor at the screen centre.
  struct ParkPointer {
    bool operator==(const ParkPointer&) const = default;
  };
  // Clear the edge detector's push accumulation.
  struct ResetEdgePush {
    bool operator==(const ResetEdgePush&) const = default;
  };
};

// One step that the engine carries out after the pointer-ownership state machine accepted an
// event. The machine only names the steps; the engine does the input, display and network work.
class ControlEffect
    : public ControlEffectKinds,
      public TaggedVariant<ControlEffectKinds::SendLeaveScreen, ControlEffectKinds::SendEnterScreen,
                           ControlEffectKinds::ReleaseForwardedInputs, ControlEffectKinds::ReleaseInjectedInputs,
                           ControlEffectKinds::ResumeLocalInput, ControlEffectKinds::SuppressLocalInput,
                           ControlEffectKinds::WarpToEntry, ControlEffectKinds::ParkPointer,
                           ControlEffectKinds::ResetEdgePush> {
 public:
  using TaggedVariant::TaggedVariant;

  // In declared order; Kind's values (the kind byte) follow the same order.
  enum class Kind : std::uint8_t {
    SendLeaveScreen,
    SendEnterScreen,
    ReleaseForwardedInputs,
    ReleaseInjectedInputs,
    ResumeLocalInput,
    SuppressLocalInput,
    WarpToEntry,
    ParkPointer,
    ResetEdgePush,
  };

  Kind kind() const { return static_cast<Kind>(index()); }

  // "SendLeaveScreen", "ResetEdgePush", …
  std::string_view name() const;
};

std::string_view control_effect_name(ControlEffect::Kind kind);

// `WarpToEntry { edge: left, y_ratio: 0.25 }`, `ParkPointer`, …
std::ostream& operator<<(std::ostream& out, const ControlEffect& effect);

}  // namespace brindlepot::core
