#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/engine/handoff_diagnostic.h"
#include "core/base/control_state.h"
#include "core/base/tagged_variant.h"

namespace brindlepot::app {

// EngineOutput's kinds, apart so that they are complete in its base list.
struct EngineOutputKinds {
  // After every accepted change of pointer ownership.
  struct ControlChanged {
    core::ControlState from;
    core::ControlState to;
    bool operator==(const ControlChanged&) const = default;
  };
  struct EmergencyReleaseNotice {
    bool operator==(const EmergencyReleaseNotice&) const = default;
  };
  struct EmergencyCleared {
    bool operator==(const EmergencyCleared&) const = default;
  };
  // The length of the text offered to the peer.
  struct ClipboardSent {
    std::uint64_t bytes;
    bool operator==(const ClipboardSent&) const = default;
  };
  // The length of the text written to the local clipboard.
  struct ClipboardReceived {
    std::uint64_t bytes;
    bool operator==(const ClipboardReceived&) const = default;
  };
  // A notice for this computer's runtime only: "clipboard_rejected", "clipboard_write_failed",
  // "input_safety_pause_v1", "injection_failed".
  struct ErrorNotice {
    std::string code;
    std::string message;
    bool operator==(const ErrorNotice&) const = default;
  };
  // The Dictate key went down or up. `local_only` asks for dictation on this computer even when
  // the peer is reachable; it is set only for a press while input is not being forwarded.
  struct DictateKey {
    bool pressed;
    bool local_only;
    bool operator==(const DictateKey&) const = default;
  };
  struct DictationCancel {
    bool operator==(const DictationCancel&) const = default;
  };
};

// What the runtime has to learn from one engine operation. The engine never logs for the runtime,
// prints, starts the crossing burst or talks to dictation itself; it appends these records and the
// runtime acts on them in order after every tick.
class EngineOutput
    : public EngineOutputKinds,
      public core::TaggedVariant<EngineOutputKinds::ControlChanged, EngineOutputKinds::EmergencyReleaseNotice,
                                 EngineOutputKinds::EmergencyCleared, EngineOutputKinds::ClipboardSent,
                                 EngineOutputKinds::ClipboardReceived, EngineOutputKinds::ErrorNotice,
                                 HandoffDiagnostic, EngineOutputKinds::DictateKey, EngineOutputKinds::DictationCancel> {
 public:
  using TaggedVariant::TaggedVariant;

  // In declared order; Kind's values follow the same order.
  enum class Kind : std::uint8_t {
    ControlChanged,
    EmergencyReleaseNotice,
    EmergencyCleared,
    ClipboardSent,
    ClipboardReceived,
    ErrorNotice,
    HandoffDiagnostic,
    DictateKey,
    DictationCancel,
  };

  Kind kind() const { return static_cast<Kind>(index()); }

  // "ControlChanged", "HandoffDiagnostic", …
  std::string_view name() const;
};

std::string_view engine_output_kind_name(EngineOutput::Kind kind);

// The "[brindlepot] …" diagnostic line, line break included, that the runtime writes to standard
// error for this record; none for the records it hands elsewhere (handoff diagnostics, dictation).
std::optional<std::string> engine_output_line(const EngineOutput& output);

}  // namespace brindlepot::app
