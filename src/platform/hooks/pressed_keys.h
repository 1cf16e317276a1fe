#pragma once

#include <mutex>
#include <set>

#include "core/input/key_code.h"

namespace brindlepot::platform {

// The keys held on the local keyboard, for telling a fresh press from an auto-repeat. Locked
// for one lookup or change at a time; the hook thread and the runtime thread both touch it.
class PressedKeys {
 public:
  // Whether a press of `key` repeats one already down; ask before track().
  bool is_repeat(core::KeyCode key) const;
  void track(core::KeyCode key, bool pressed);
  void clear();
  std::set<core::KeyCode> keys() const;

 private:
  mutable std::mutex mutex_;
  std::set<core::KeyCode> keys_;
};

}  // namespace brindlepot::platform
