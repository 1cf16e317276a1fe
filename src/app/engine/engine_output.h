#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/engine/handoff_diagnostic.h"
#include "core/base/control_state.h"

namespace brindlepot::app {

// What the runtime has to learn from one engine operation. The engine never logs for the runtime,
// prints, starts the crossing burst or talks to dictation itself; it appends these records and the
// runtime acts on them in order after every tick.
class EngineOutput {
 public:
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

  // In declared order; Kind's values follow the same order.
  using Data = std::variant<ControlChanged, EmergencyReleaseNotice, EmergencyCleared, ClipboardSent, ClipboardReceived,
                            ErrorNotice, HandoffDiagnostic, DictateKey, DictationCancel>;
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

  template <class T>
  static constexpr bool is_kind_v = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_same_v<T, std::variant_alternative_t<I, Data>> || ...);
  }
  (std::make_index_sequence<std::variant_size_v<Data>>{});

  template <class T>
  requires(is_kind_v<std::remove_cvref_t<T>>) EngineOutput(T&& data)
      : data_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const Data& data() const { return data_; }
  Data& data() { return data_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }

  // "ControlChanged", "HandoffDiagnostic", …
  std::string_view name() const;

  bool operator==(const EngineOutput&) const = default;

 private:
  Data data_;
};

std::string_view engine_output_kind_name(EngineOutput::Kind kind);

// The "[brindlepot] …" diagnostic line, line break included, that the runtime writes to standard
// error for this record; none for the records it hands elsewhere (handoff diagnostics, dictation).
std::optional<std::string> engine_output_line(const EngineOutput& output);

}  // namespace brindlepot::app
