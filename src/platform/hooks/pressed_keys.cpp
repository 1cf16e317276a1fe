#include "platform/hooks/pressed_keys.h"

namespace brindlepot::platform {

bool PressedKeys::is_repeat(core::KeyCode key) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(key);
}

void PressedKeys::track(core::KeyCode key, bool pressed) {
  std::lock_guard lock(mutex_);
  if (pressed) {
    keys_.insert(key);
  } else {
    keys_.erase(key);
  }
}

void PressedKeys::clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

std::set<core::KeyCode> PressedKeys::keys() const {
  std::lock_guard lock(mutex_);
  return keys_;
}

}  // namespace brindlepot::platform
