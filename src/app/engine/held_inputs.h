#pragma once

#include <iosfwd>
#include <set>
#include <vector>

#include "core/input/key_code.h"
#include "core/input/mouse_button.h"

namespace brindlepot::app {

// One key going down or up, as injected or released.
struct KeyEvent {
  core::KeyCode key;
  bool pressed = false;
  bool operator==(const KeyEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeyEvent& event);

// Keys and mouse buttons that are down on someone else's behalf, so that all of them can be let go
// at once when the pointer changes sides or the link drops. Keys are ordered as KeyCode orders
// them (Unknown keys by raw code), buttons left, right, middle, back, forward.
class HeldInputs {
 public:
  struct Releases {
    std::vector<KeyEvent> keys;  // one release per held key, in key order
    std::vector<core::MouseButton> buttons;
  };

  bool contains_key(core::KeyCode key) const { return keys_.contains(key); }
  bool contains_button(core::MouseButton button) const { return buttons_.contains(button); }
  // Pressed inserts, released removes; true when the record changed.
  bool set_key(core::KeyCode key, bool pressed);
  bool set_button(core::MouseButton button, bool pressed);
  // Everything held, as releases; the record is empty afterwards.
  Releases drain_releases();
  // Forgets everything without producing releases.
  void clear();
  bool empty() const { return keys_.empty() && buttons_.empty(); }

  const std::set<core::KeyCode>& keys() const { return keys_; }
  const std::set<core::MouseButton>& buttons() const { return buttons_; }

 private:
  std::set<core::KeyCode> keys_;
  std::set<core::MouseButton> buttons_;
};

}  // namespace brindlepot::app
