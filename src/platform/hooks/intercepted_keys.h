#pragma once

#include <mutex>
#include <set>
#include <span>

#include "core/input/key_code.h"
#include "core/input/modifier_set.h"

namespace brindlepot::platform {

// The shortcut trigger keys whose plain presses are hidden from the system while the pointer is
// local, and the keys whose press was hidden so that their release is hidden too. One lock
// guards both sets, held for one decision at a time.
class InterceptedKeys {
 public:
  // Makes `keys` the configured set. Keys already swallowed stay swallowed, so a key held while
  // the set changes still has its release hidden.
  void replace(std::span<const core::KeyCode> keys);
  // Empties the configured set; the swallowed set is kept for the same reason.
  void clear();

  // Whether the system must not see this key event. A press repeating a swallowed press is
  // swallowed whatever the modifiers; a fresh press only when no modifier is held and the key is
  // configured; a release exactly when its press was swallowed.
  bool should_swallow(core::KeyCode key, bool pressed, core::ModifierSet modifiers);

  std::set<core::KeyCode> configured() const;
  std::set<core::KeyCode> swallowed() const;

 private:
  mutable std::mutex mutex_;
  std::set<core::KeyCode> configured_;
  std::set<core::KeyCode> swallowed_;
};

}  // namespace brindlepot::platform
