#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/invalid_value.h"
#include "core/base/read_failure.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "core/input/modifier_set.h"

namespace brindlepot::core {

// One shortcut slot: a trigger key and what it does; no action leaves the slot empty.
struct KeySlot {
  KeyCode trigger;
  std::optional<KeyboardAction> action;

  // Keys of the slot's record in declared order ("trigger", "action").
  enum class Field : std::uint8_t { Trigger, Action };
  static constexpr std::array<std::string_view, 2> kFieldNames{"trigger", "action"};
  // Failure: "unknown field `{key}`, expected `trigger` or `action`".
  static ReadResult<Field> field_from_name(std::string_view key);

  bool operator==(const KeySlot&) const = default;
};

// Which keys trigger which actions: twelve slots and a switch for all of them. A
// default-constructed profile is the default profile: disabled, slot n triggered by Fn, no
// actions.
struct KeyboardProfile {
  static constexpr std::size_t kSlotCount = 12;

  bool enabled = false;
  std::array<KeySlot, kSlotCount> slots = default_slots();

  static constexpr std::array<KeySlot, kSlotCount> default_slots() {
    return {{{KeyCode::F1, {}}, {KeyCode::F2, {}}, {KeyCode::F3, {}}, {KeyCode::F4, {}},
             {KeyCode::F5, {}}, {KeyCode::F6, {}}, {KeyCode::F7, {}}, {KeyCode::F8, {}},
             {KeyCode::F9, {}}, {KeyCode::F10, {}}, {KeyCode::F11, {}}, {KeyCode::F12, {}}}};
  }

  // The action of the first slot, in slot order, whose trigger is `key` (an Unknown trigger only
  // for the same raw code) and that has an action. None when the profile is disabled or any
  // modifier is held. Runs shortcuts on the computer that holds the pointer.
  std::optional<KeyboardAction> action_for_key(KeyCode key, ModifierSet modifiers) const;

  // For keys forwarded to the peer: the slots' action as above when the profile is enabled,
  // else the key's built-in media-key action, which holds even while the profile is disabled
  // and for an empty slot. None when any modifier is held.
  std::optional<KeyboardAction> action_for_key_event(KeyCode key, ModifierSet modifiers) const;

  // Every trigger must be an allowed key, and no two slots with actions may share a trigger;
  // the first faulty slot decides the message. `enabled` is not looked at.
  std::expected<void, InvalidValue> validate() const;

  enum class Field : std::uint8_t { Enabled, Slots };
  static constexpr std::array<std::string_view, 2> kFieldNames{"enabled", "slots"};
  // Failure: "unknown field `{key}`, expected `enabled` or `slots`".
  static ReadResult<Field> field_from_name(std::string_view key);

  bool operator==(const KeyboardProfile&) const = default;
};

inline constexpr std::string_view kTriggerNotAllowedMessage =
    "Only function-row, media and screenshot keys can be assigned.";
inline constexpr std::string_view kDuplicateTriggerMessage =
    "Two actions use the same key. Choose a different key or clear one slot.";

// The keys a slot may use as its trigger: PrintScreen, the fourteen media keys and F1 to F12.
bool is_allowed_trigger(KeyCode key);

// The action a media or system key stands for on its own (VolumeMute gives Mute); none for
// every other key, Dictation and DoNotDisturb included.
std::optional<KeyboardAction> builtin_key_action(KeyCode key);

// Compact JSON: {"trigger":"F1","action":null} and {"enabled":false,"slots":[…twelve slots…]}.
void serialize_json(std::string& out, const KeySlot& slot);
void serialize_json(std::string& out, const KeyboardProfile& profile);

std::ostream& operator<<(std::ostream& out, const KeySlot& slot);
std::ostream& operator<<(std::ostream& out, const KeyboardProfile& profile);

}  // namespace brindlepot::core
