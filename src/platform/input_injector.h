#pragma once

#include <string_view>

#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "core/input/mouse_button.h"
#include "platform/display_metrics.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

// Input produced on this computer on the peer's behalf and by local features. Every operation
// may be called from any thread, concurrently with the others.
class InputInjector {
 public:
  virtual ~InputInjector() = default;

  virtual PlatformResult<> perform_system_action(core::KeyboardAction action) = 0;
  // Default for a back-end without a calculator of its own: Unsupported("Calculator").
  virtual PlatformResult<> open_calculator();
  virtual PlatformResult<> type_text(std::string_view text) = 0;
  // False on a locked or protected screen, where injected input must not go.
  virtual bool input_desktop_available() = 0;
  virtual PlatformResult<> move_pointer_by(double dx, double dy) = 0;
  virtual PlatformResult<> move_pointer_to(double x, double y) = 0;
  virtual PlatformResult<> mouse_button(core::MouseButton button, bool pressed) = 0;
  // Wheel movement in notches.
  virtual PlatformResult<> scroll(double dx, double dy) = 0;
  virtual PlatformResult<> key(core::KeyCode key, bool pressed) = 0;
  virtual PlatformResult<ScreenPoint> cursor_position() = 0;
  virtual PlatformResult<DisplayMetrics> display_metrics() = 0;
};

}  // namespace brindlepot::platform
