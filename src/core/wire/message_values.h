#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/settings/dictation_quality.h"
#include "core/base/named_choice.h"
#include "core/wire/wire_fields.h"

// The value types that message fields carry besides integers, floats, flags and texts. The
// name-only enums join the named-choice lookups; the records list their fields for the codec.
namespace brindlepot::core {

// The shared vertical edge of a screen.
enum class ScreenEdge : std::uint8_t { Left, Right };

template <>
struct ChoiceNames<ScreenEdge> {
  static constexpr std::array<std::string_view, 2> kNames{"left", "right"};
};

// The other edge: the pointer leaving through one edge enters the peer's screen through this one.
constexpr ScreenEdge opposite(ScreenEdge edge) {
  return edge == ScreenEdge::Left ? ScreenEdge::Right : ScreenEdge::Left;
}

// The operating system a copy of the program runs on.
enum class Platform : std::uint8_t { Windows, Macos, Mock };

template <>
struct ChoiceNames<Platform> {
  static constexpr std::array<std::string_view, 3> kNames{"windows", "macos", "mock"};
};

enum class StatusLevel : std::uint8_t { Info, Warning, Error };

template <>
struct ChoiceNames<StatusLevel> {
  static constexpr std::array<std::string_view, 3> kNames{"info", "warning", "error"};
};

// What a clipboard offer holds; plain text is all the pair shares.
enum class ClipboardKind : std::uint8_t { TextPlain };

template <>
struct ChoiceNames<ClipboardKind> {
  static constexpr std::array<std::string_view, 1> kNames{"text-plain"};
};

// Records carry kDescription, the record's name in a reader's "expected …" texts.

// Where the pointer enters a screen: the edge and the height on it, 0 top to 1 bottom.
struct EntryPoint {
  ScreenEdge edge = ScreenEdge::Left;
  double y_ratio = 0.0;

  static constexpr std::string_view kDescription = "struct EntryPoint";
  static constexpr auto fields() {
    return std::tuple{wire_field("edge", &EntryPoint::edge), wire_field("y_ratio", &EntryPoint::y_ratio)};
  }
  bool operator==(const EntryPoint&) const = default;
};

// A microphone offered for dictation: the device id of the computer it belongs to and its name.
struct SharedMicrophone {
  std::string owner_device_id;
  std::string name;

  static constexpr std::string_view kDescription = "struct SharedMicrophone";
  static constexpr auto fields() {
    return std::tuple{wire_field("owner_device_id", &SharedMicrophone::owner_device_id),
                      wire_field("name", &SharedMicrophone::name)};
  }
  bool operator==(const SharedMicrophone&) const = default;
};

// Enums whose variants may carry a record (ModelState, DictationPhase). Each alternative of
// `value` has a kName and a fields() list, empty for the variants without data; a variant
// without data is written as its name, one with data as {"Name":{record}}.
template <class T>
concept WireTaggedUnion = requires(const T& t) {
  T::kNames;
  t.value.index();
};

// A speech model's state on one computer.
struct ModelState {
  struct Missing {
    static constexpr std::string_view kName = "Missing";
    static constexpr auto fields() { return std::tuple<>{}; }
    bool operator==(const Missing&) const = default;
  };
  struct Downloading {
    std::uint8_t percent = 0;
    static constexpr std::string_view kName = "Downloading";
    static constexpr std::string_view kDescription = "struct variant ModelState::Downloading";
    static constexpr auto fields() { return std::tuple{wire_field("percent", &Downloading::percent)}; }
    bool operator==(const Downloading&) const = default;
  };
  struct Ready {
    static constexpr std::string_view kName = "Ready";
    static constexpr auto fields() { return std::tuple<>{}; }
    bool operator==(const Ready&) const = default;
  };
  struct Failed {
    std::string reason;
    static constexpr std::string_view kName = "Failed";
    static constexpr std::string_view kDescription = "struct variant ModelState::Failed";
    static constexpr auto fields() { return std::tuple{wire_field("reason", &Failed::reason)}; }
    bool operator==(const Failed&) const = default;
  };
  using Value = std::variant<Missing, Downloading, Ready, Failed>;
  static constexpr std::array<std::string_view, 4> kNames{"Missing", "Downloading", "Ready", "Failed"};

  Value value;

  static ModelState missing() { return {Missing{}}; }
  static ModelState downloading(std::uint8_t percent) { return {Downloading{percent}}; }
  static ModelState ready() { return {Ready{}}; }
  static ModelState failed(std::string reason) { return {Failed{std::move(reason)}}; }

  bool operator==(const ModelState&) const = default;
};

// The phase of a dictation run, reported to the computer that asked for it.
struct DictationPhase {
  struct Listening {
    static constexpr std::string_view kName = "Listening";
    static constexpr auto fields() { return std::tuple<>{}; }
    bool operator==(const Listening&) const = default;
  };
  struct Transcribing {
    static constexpr std::string_view kName = "Transcribing";
    static constexpr auto fields() { return std::tuple<>{}; }
    bool operator==(const Transcribing&) const = default;
  };
  struct Done {
    static constexpr std::string_view kName = "Done";
    static constexpr auto fields() { return std::tuple<>{}; }
    bool operator==(const Done&) const = default;
  };
  struct Failed {
    std::string reason;
    static constexpr std::string_view kName = "Failed";
    static constexpr std::string_view kDescription = "struct variant DictationPhase::Failed";
    static constexpr auto fields() { return std::tuple{wire_field("reason", &Failed::reason)}; }
    bool operator==(const Failed&) const = default;
  };
  using Value = std::variant<Listening, Transcribing, Done, Failed>;
  static constexpr std::array<std::string_view, 4> kNames{"Listening", "Transcribing", "Done", "Failed"};

  Value value;

  static DictationPhase listening() { return {Listening{}}; }
  static DictationPhase transcribing() { return {Transcribing{}}; }
  static DictationPhase done() { return {Done{}}; }
  static DictationPhase failed(std::string reason) { return {Failed{std::move(reason)}}; }

  bool operator==(const DictationPhase&) const = default;
};

// One entry of a dictation inventory's model list: a model and its state there.
using ModelStateEntry = std::pair<DictationQuality, ModelState>;

// Compact JSON of one value, as the message writer writes it.
void serialize_json(std::string& out, const EntryPoint& entry);
void serialize_json(std::string& out, const SharedMicrophone& microphone);
void serialize_json(std::string& out, const ModelState& state);
void serialize_json(std::string& out, const DictationPhase& phase);

std::ostream& operator<<(std::ostream& out, ScreenEdge edge);
std::ostream& operator<<(std::ostream& out, Platform platform);
std::ostream& operator<<(std::ostream& out, StatusLevel level);
std::ostream& operator<<(std::ostream& out, ClipboardKind kind);
std::ostream& operator<<(std::ostream& out, const EntryPoint& entry);
std::ostream& operator<<(std::ostream& out, const SharedMicrophone& microphone);
std::ostream& operator<<(std::ostream& out, const ModelState& state);
std::ostream& operator<<(std::ostream& out, const DictationPhase& phase);

}  // namespace brindlepot::core
