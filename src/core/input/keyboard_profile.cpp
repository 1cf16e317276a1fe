#include "core/input/keyboard_profile.h"

#include <ostream>

#include "core/base/named_choice.h"

namespace brindlepot::core {

namespace {

std::optional<KeyboardAction> slot_action(const KeyboardProfile& profile, KeyCode key) {
  for (const KeySlot& slot : profile.slots) {
    if (slot.trigger == key && slot.action) return slot.action;
  }
  return std::nullopt;
}

bool any_modifier(ModifierSet modifiers) { return (modifiers & kModifierMask) != 0; }

}  // namespace

ReadResult<KeySlot::Field> KeySlot::field_from_name(std::string_view key) {
  if (const auto index = find_name(kFieldNames, key)) return static_cast<Field>(*index);
  return read_failure(unknown_field_text(key, kFieldNames));
}

ReadResult<KeyboardProfile::Field> KeyboardProfile::field_from_name(std::string_view key) {
  if (const auto index = find_name(kFieldNames, key)) return static_cast<Field>(*index);
  return read_failure(unknown_field_text(key, kFieldNames));
}

std::optional<KeyboardAction> KeyboardProfile::action_for_key(KeyCode key, ModifierSet modifiers) const {
  if (any_modifier(modifiers) || !enabled) return std::nullopt;
  return slot_action(*this, key);
}

std::optional<KeyboardAction> KeyboardProfile::action_for_key_event(KeyCode key, ModifierSet modifiers) const {
  if (any_modifier(modifiers)) return std::nullopt;
  if (enabled) {
    if (auto action = slot_action(*this, key)) return action;
  }
  return builtin_key_action(key);
}

std::expected<void, InvalidValue> KeyboardProfile::validate() const {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const KeySlot& slot = slots[i];
    if (!is_allowed_trigger(slot.trigger)) return std::unexpected(InvalidValue(std::string(kTriggerNotAllowedMessage)));
    if (!slot.action) continue;
    for (std::size_t earlier = 0; earlier < i; ++earlier) {
      if (slots[earlier].action && slots[earlier].trigger == slot.trigger) {
        return std::unexpected(InvalidValue(std::string(kDuplicateTriggerMessage)));
      }
    }
  }
  return {};
}

bool is_allowed_trigger(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::PrintScreen:
    case KeyCode::VolumeUp:
    case KeyCode::VolumeDown:
    case KeyCode::VolumeMute:
    case KeyCode::MediaPlayPause:
    case KeyCode::MediaNext:
    case KeyCode::MediaPrevious:
    case KeyCode::LaunchCalculator:
    case KeyCode::BrightnessUp:
    case KeyCode::BrightnessDown:
    case KeyCode::MissionControl:
    case KeyCode::Launchpad:
    case KeyCode::Search:
    case KeyCode::Dictation:
    case KeyCode::DoNotDisturb:
    case KeyCode::F1:
    case KeyCode::F2:
    case KeyCode::F3:
    case KeyCode::F4:
    case KeyCode::F5:
    case KeyCode::F6:
    case KeyCode::F7:
    case KeyCode::F8:
    case KeyCode::F9:
    case KeyCode::F10:
    case KeyCode::F11:
    case KeyCode::F12: return true;
    default: return false;
  }
}

std::optional<KeyboardAction> builtin_key_action(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::VolumeUp: return KeyboardAction::VolumeUp;
    case KeyCode::VolumeDown: return KeyboardAction::VolumeDown;
    case KeyCode::VolumeMute: return KeyboardAction::Mute;
    case KeyCode::MediaPlayPause: return KeyboardAction::PlayPause;
    case KeyCode::MediaNext: return KeyboardAction::NextTrack;
    case KeyCode::MediaPrevious: return KeyboardAction::PreviousTrack;
    case KeyCode::LaunchCalculator: return KeyboardAction::Calculator;
    case KeyCode::BrightnessUp: return KeyboardAction::BrightnessUp;
    case KeyCode::BrightnessDown: return KeyboardAction::BrightnessDown;
    case KeyCode::MissionControl: return KeyboardAction::WindowOverview;
    case KeyCode::Launchpad:
    case KeyCode::Search: return KeyboardAction::AppLauncher;
    default: return std::nullopt;
  }
}

void serialize_json(std::string& out, const KeySlot& slot) {
  out += "{\"trigger\":";
  serialize_json(out, slot.trigger);
  out += ",\"action\":";
  if (slot.action) {
    serialize_json(out, *slot.action);
  } else {
    out += "null";
  }
  out += '}';
}

void serialize_json(std::string& out, const KeyboardProfile& profile) {
  out += "{\"enabled\":";
  out += profile.enabled ? "true" : "false";
  out += ",\"slots\":[";
  for (std::size_t i = 0; i < profile.slots.size(); ++i) {
    if (i > 0) out += ',';
    serialize_json(out, profile.slots[i]);
  }
  out += "]}";
}

std::ostream& operator<<(std::ostream& out, const KeySlot& slot) {
  std::string json;
  serialize_json(json, slot);
  return out << json;
}

std::ostream& operator<<(std::ostream& out, const KeyboardProfile& profile) {
  std::string json;
  serialize_json(json, profile);
  return out << json;
}

}  // namespace brindlepot::core
