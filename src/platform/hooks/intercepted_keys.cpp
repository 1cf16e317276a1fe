#include "platform/hooks/intercepted_keys.h"

namespace brindlepot::platform {

void InterceptedKeys::replace(std::span<const core::KeyCode> keys) {
  std::set<core::KeyCode> configured(keys.begin(), keys.end());
  std::lock_guard lock(mutex_);
  configured_ = std::move(configured);
}

void InterceptedKeys::clear() {
  std::lock_guard lock(mutex_);
  configured_.clear();
}

bool InterceptedKeys::should_swallow(core::KeyCode key, bool pressed, core::ModifierSet modifiers) {
  std::lock_guard lock(mutex_);
  if (!pressed) return swallowed_.erase(key) > 0;
  if (swallowed_.contains(key)) return true;
  if ((modifiers & core::kModifierMask) != 0) return false;
  if (!configured_.contains(key)) return false;
  swallowed_.insert(key);
  return true;
}

std::set<core::KeyCode> InterceptedKeys::configured() const {
  std::lock_guard lock(mutex_);
  return configured_;
}

std::set<core::KeyCode> InterceptedKeys::swallowed() const {
  std::lock_guard lock(mutex_);
  return swallowed_;
}

}  // namespace brindlepot::platform
