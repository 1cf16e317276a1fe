#include "core/input/key_code.h"

#include <fmt/core.h>

#include <ostream>

namespace brindlepot::core {

std::string_view KeyCode::name() const { return ChoiceNames<Variant>::kNames[variant_]; }

std::string KeyCode::debug() const {
  if (is_unknown()) return fmt::format("Unknown({})", code_);
  return std::string(name());
}

std::span<const std::string_view> KeyCode::variant_names() { return core::variant_names<Variant>(); }

ReadResult<KeyCode::Variant> KeyCode::variant_from_name(std::string_view name) {
  return core::variant_from_name<Variant>(name);
}

ReadResult<KeyCode::Variant> KeyCode::variant_from_bytes(std::span<const std::uint8_t> bytes) {
  return core::variant_from_bytes<Variant>(bytes);
}

ReadResult<KeyCode::Variant> KeyCode::variant_from_index(std::uint64_t index) {
  return core::variant_from_index<Variant>(index);
}

std::string key_label(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::PrintScreen: return "Print Screen";
    case KeyCode::VolumeUp: return "Volume up key";
    case KeyCode::VolumeDown: return "Volume down key";
    case KeyCode::VolumeMute: return "Mute key";
    case KeyCode::MediaPlayPause: return "Play / pause key";
    case KeyCode::MediaNext: return "Next track key";
    case KeyCode::MediaPrevious: return "Previous track key";
    case KeyCode::LaunchCalculator: return "Calculator key";
    case KeyCode::BrightnessUp: return "Brightness up key";
    case KeyCode::BrightnessDown: return "Brightness down key";
    case KeyCode::MissionControl: return "Mission Control key";
    case KeyCode::Launchpad: return "Launchpad key";
    case KeyCode::Search: return "Search / Spotlight key";
    case KeyCode::Dictation: return "Dictation key";
    case KeyCode::DoNotDisturb: return "Do Not Disturb key";
    default: return key.debug();
  }
}

void serialize_json(std::string& out, KeyCode key) {
  if (key.is_unknown()) {
    out += "{\"Unknown\":";
    out += fmt::format("{}", key.raw_code());
    out += '}';
    return;
  }
  // Key names are plain ASCII letters and digits: no escaping needed.
  out += '"';
  out += key.name();
  out += '"';
}

std::ostream& operator<<(std::ostream& out, KeyCode key) { return out << key.debug(); }

}  // namespace brindlepot::core
