#include "app/engine/peer_keyboard.h"

#include <array>

#include "platform/hooks/key_mapping.h"

namespace brindlepot::app {

namespace {

using core::KeyCode;
using core::ModifierSet;

// Releases and presses both go in this order.
constexpr std::array<ModifierSet, 4> kTransitionOrder{core::kModifierControl, core::kModifierAlt, core::kModifierShift,
                                                      core::kModifierMeta};

// The letters of the everyday editing shortcuts, which a Mac types with Command and Windows with
// Control.
bool is_translated_letter(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::A:
    case KeyCode::C:
    case KeyCode::S:
    case KeyCode::V:
    case KeyCode::W:
    case KeyCode::X:
    case KeyCode::Z:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ModifierSet> modifier_bit(KeyCode key) {
  const ModifierSet bit = platform::modifier_bit(key);
  return bit != 0 ? std::optional<ModifierSet>(bit) : std::nullopt;
}

KeyCode modifier_key(ModifierSet bit) {
  switch (bit) {
    case core::kModifierShift:
      return KeyCode::ShiftLeft;
    case core::kModifierControl:
      return KeyCode::ControlLeft;
    case core::kModifierAlt:
      return KeyCode::AltLeft;
    default:
      return KeyCode::MetaLeft;
  }
}

std::vector<KeyEvent> modifier_transitions(ModifierSet& current, ModifierSet target) {
  std::vector<KeyEvent> events;
  for (const ModifierSet bit : kTransitionOrder) {
    if ((current & bit) != 0 && (target & bit) == 0) events.push_back({modifier_key(bit), false});
  }
  for (const ModifierSet bit : kTransitionOrder) {
    if ((target & bit) != 0 && (current & bit) == 0) events.push_back({modifier_key(bit), true});
  }
  current = target;
  return events;
}

ModifierSet PeerKeyboard::press_target(KeyCode key, ModifierSet modifiers) const {
  const ModifierSet target = modifiers & core::kModifierMask;
  const bool command_only = (target & core::kModifierMeta) != 0 && (target & core::kModifierControl) == 0;
  if (peer_is_macos_ && command_only && is_translated_letter(key)) {
    return static_cast<ModifierSet>((target & ~core::kModifierMeta) | core::kModifierControl);
  }
  return target;
}

std::vector<KeyEvent> PeerKeyboard::translate(KeyCode key, bool pressed, ModifierSet modifiers, bool repeat) {
  const std::optional<ModifierSet> bit = modifier_bit(key);
  if (repeat) {
    // Only the auto-repeat of the key that is down is passed on; the modifiers stay as they are.
    if (!bit && pressed && held_key_ == key) return {{key, true}};
    return {};
  }
  peer_modifiers_ = modifiers;

  if (bit) {
    peer_modifiers_ =
        pressed ? static_cast<ModifierSet>(modifiers | *bit) : static_cast<ModifierSet>(modifiers & ~*bit);
    const ModifierSet target =
        held_key_ ? held_modifiers_ : static_cast<ModifierSet>(peer_modifiers_ & core::kModifierMask);
    return modifier_transitions(injected_modifiers_, target);
  }

  if (pressed) {
    const ModifierSet target = press_target(key, modifiers);
    std::vector<KeyEvent> events = modifier_transitions(injected_modifiers_, target);
    events.push_back({key, true});
    held_key_ = key;
    held_modifiers_ = target;
    return events;
  }

  std::vector<KeyEvent> events{{key, false}};
  if (held_key_ == key) {
    held_key_.reset();
    for (const KeyEvent& event : modifier_transitions(injected_modifiers_, modifiers & core::kModifierMask)) {
      events.push_back(event);
    }
  }
  return events;
}

std::vector<KeyEvent> PeerKeyboard::release_all() {
  std::vector<KeyEvent> events;
  if (held_key_) events.push_back({*held_key_, false});
  for (const KeyEvent& event : modifier_transitions(injected_modifiers_, 0)) events.push_back(event);
  held_key_.reset();
  peer_modifiers_ = 0;
  return events;
}

}  // namespace brindlepot::app
