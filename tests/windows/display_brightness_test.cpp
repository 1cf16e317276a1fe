#include "windows/display_brightness.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "windows/overlay_window.h"

namespace brindlepot::windows {
namespace {

// Whether this process has any overlay window (the level HUD would be one).
bool has_overlay_window() {
  bool found = false;
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == GetCurrentProcessId() && std::wstring(name) == kOverlayWindowClass) {
          *reinterpret_cast<bool*>(out) = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Wine has no \\.\LCD device: the step fails the way a display without brightness control does.
TEST(StepDisplayBrightness, WithoutTheDeviceIsUnsupportedAndPacesTheNextStep) {
  if (open_lcd_device() != nullptr) GTEST_SKIP() << "this system has a brightness device";
  const auto first_started = std::chrono::steady_clock::now();
  const auto first = step_display_brightness(true);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind(), platform::PlatformError::Kind::Unsupported);
  EXPECT_EQ(first.error().text(), "Brightness control is not available for this display; use its own controls.");
  EXPECT_FALSE(has_overlay_window());

  const auto second = step_display_brightness(false);
  // Only a second step that really came within 110 ms is paced; a stalled machine may be slower.
  if (std::chrono::steady_clock::now() - first_started < std::chrono::milliseconds(100)) {
    EXPECT_TRUE(second) << "paced out: a silent success";
  }
  EXPECT_FALSE(has_overlay_window());
}

}  // namespace
}  // namespace brindlepot::windows
