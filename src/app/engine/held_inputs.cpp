#include "app/engine/held_inputs.h"

#include <ostream>

namespace brindlepot::app {

std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
  return out << (event.pressed ? "press " : "release ") << event.key;
}

bool HeldInputs::set_key(core::KeyCode key, bool pressed) {
  return pressed ? keys_.insert(key).second : keys_.erase(key) > 0;
}

bool HeldInputs::set_button(core::MouseButton button, bool pressed) {
  return pressed ? buttons_.insert(button).second : buttons_.erase(button) > 0;
}

HeldInputs::Releases HeldInputs::drain_releases() {
  Releases releases;
  releases.keys.reserve(keys_.size());
  for (const core::KeyCode key : keys_) releases.keys.push_back({key, false});
  releases.buttons.assign(buttons_.begin(), buttons_.end());
  clear();
  return releases;
}

void HeldInputs::clear() {
  keys_.clear();
  buttons_.clear();
}

}  // namespace brindlepot::app
