#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/input/keyboard_profile.h"

namespace brindlepot::test {

// A profile with the default triggers and the given slots' actions.
inline core::KeyboardProfile profile_with(std::vector<std::pair<std::size_t, core::KeyboardAction>> actions,
                                          bool enabled) {
  core::KeyboardProfile profile;
  profile.enabled = enabled;
  for (const auto& [slot, action] : actions) profile.slots[slot].action = action;
  return profile;
}

}  // namespace brindlepot::test
