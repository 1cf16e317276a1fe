#pragma once

#include <memory>

#include "platform/overlays/display_brightness.h"
#include "platform/platform_error.h"

namespace brindlepot::windows {

// The built-in panel's brightness through the `\\.\LCD` device; nothing when it cannot be opened.
std::unique_ptr<platform::LcdDevice> open_lcd_device();

// One brightness key: the process's one paced stepper over the LCD device, showing the new level
// on the `velnor-level-hud` window for 1.5 s. What the injector's system actions call.
platform::PlatformResult<> step_display_brightness(bool up);

}  // namespace brindlepot::windows
