#pragma once

#include <optional>
#include <vector>

#include "app/engine/held_inputs.h"
#include "core/input/key_code.h"
#include "core/input/modifier_set.h"

namespace brindlepot::app {

// The modifier bit a modifier key stands for (either side); none for every other key.
std::optional<core::ModifierSet> modifier_bit(core::KeyCode key);
// The key injected for one modifier bit: always the left one.
core::KeyCode modifier_key(core::ModifierSet bit);

// The key events that take the injected modifiers from `current` to `target`: every release
// before every press, each group in the order Control, Alt, Shift, Meta. `current` becomes
// `target`. Bits outside the four modifiers produce nothing.
std::vector<KeyEvent> modifier_transitions(core::ModifierSet& current, core::ModifierSet target);

// Turns the peer's Key messages into the key events injected here, and keeps the injected
// modifier keys in step with the peer's. Modifier changes made while a key is held wait for that
// key's release, so a shortcut is injected with the modifiers it was typed with. A Mac peer's
// Command shortcuts on A, C, S, V, W, X and Z arrive as Control shortcuts.
class PeerKeyboard {
 public:
  explicit PeerKeyboard(bool peer_is_macos = false) : peer_is_macos_(peer_is_macos) {}

  // The events to inject for one Key message, in order.
  std::vector<KeyEvent> translate(core::KeyCode key, bool pressed, core::ModifierSet modifiers, bool repeat);
  // Releases the held key and every injected modifier; nothing is held afterwards.
  std::vector<KeyEvent> release_all();
  // A new session: nothing held, nothing injected.
  void reset(bool peer_is_macos) { *this = PeerKeyboard(peer_is_macos); }

  std::optional<core::KeyCode> held_key() const { return held_key_; }
  core::ModifierSet held_modifiers() const { return held_modifiers_; }
  core::ModifierSet injected_modifiers() const { return injected_modifiers_; }
  core::ModifierSet peer_modifiers() const { return peer_modifiers_; }
  bool peer_is_macos() const { return peer_is_macos_; }

 private:
  // The modifiers to inject with a press of `key`.
  core::ModifierSet press_target(core::KeyCode key, core::ModifierSet modifiers) const;

  std::optional<core::KeyCode> held_key_;
  core::ModifierSet held_modifiers_ = 0;
  bool peer_is_macos_ = false;
  core::ModifierSet injected_modifiers_ = 0;
  core::ModifierSet peer_modifiers_ = 0;
};

}  // namespace brindlepot::app
