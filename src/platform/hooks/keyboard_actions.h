#pragma once

#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "platform/input_injector.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

// The keys of an action's chord in press order, for Windows or for Mac conventions; none when the
// action is native (the injector's own operation, not a chord).
std::optional<std::span<const core::KeyCode>> keyboard_action_chord(core::KeyboardAction action, bool for_mac);

// "Volume up", "Capture an area", …: how a back-end names an action it cannot perform natively.
std::string_view keyboard_action_label(core::KeyboardAction action);

// Runs a shortcut action through `injector`. A chord is pressed key by key, stopping at the first
// failed press, and every key pressed (the failed one included) is released in reverse order;
// a key whose release fails is added to `unreleased_keys` for the caller to release later, and
// never stops the other releases. Returns the first error. On a locked or protected screen
// nothing is pressed: Rejected("Keyboard shortcut unavailable on a protected desktop").
PlatformResult<> perform_keyboard_action(InputInjector& injector, bool for_mac, core::KeyboardAction action,
                                         std::set<core::KeyCode>& unreleased_keys);

}  // namespace brindlepot::platform
