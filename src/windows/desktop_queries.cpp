#include "windows/desktop_queries.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "windows/utf16.h"

namespace brindlepot::windows {

namespace {

using platform::PlatformError;
using platform::PlatformResult;

std::optional<std::string> desktop_name(HDESK desktop) {
  std::array<wchar_t, 256> buffer{};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(desktop, UOI_NAME, buffer.data(), static_cast<DWORD>(sizeof(buffer)), &needed)) {
    return std::nullopt;
  }
  const std::wstring_view all(buffer.data(), buffer.size());
  return to_utf8(all.substr(0, std::min(all.find(L'\0'), all.size())));
}

bool equals_ascii_ignoring_case(std::string_view text, std::string_view lower) {
  return std::ranges::equal(
      text, lower, [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; });
}

LRESULT CALLBACK probe_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

PlatformResult<platform::PixelPoint> read_cursor() {
  POINT point{};
  if (!GetCursorPos(&point)) return std::unexpected(PlatformError::os("GetCursorPos failed"));
  return platform::PixelPoint{point.x, point.y};
}

}  // namespace

bool desktop_names_are_default(const std::optional<std::string>& input_desktop,
                               const std::optional<std::string>& thread_desktop) {
  return input_desktop && thread_desktop && *input_desktop == *thread_desktop &&
         equals_ascii_ignoring_case(*input_desktop, "default");
}

bool input_desktop_is_default() {
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (input == nullptr) return false;
  const std::optional<std::string> input_name = desktop_name(input);
  const std::optional<std::string> thread_name = desktop_name(GetThreadDesktop(GetCurrentThreadId()));
  CloseDesktop(input);
  return desktop_names_are_default(input_name, thread_name);
}

PlatformResult<platform::ScreenPoint> cursor_position() {
  auto point = read_cursor();
  if (!point) return std::unexpected(std::move(point.error()));
  return platform::ScreenPoint{static_cast<double>(point->x), static_cast<double>(point->y)};
}

double dpi_scale(unsigned dpi) {
  return dpi == 0 ? 1.0 : dpi / 96.0;
}

PlatformResult<platform::DisplayMetrics> display_metrics() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return std::unexpected(PlatformError::os("GetSystemMetrics returned no display"));
  return platform::DisplayMetrics{static_cast<double>(width), static_cast<double>(height),
                                  dpi_scale(GetDpiForSystem())};
}

std::vector<platform::PermissionStatus> probe_hook_permission() {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, probe_hook_proc, GetModuleHandleW(nullptr), 0);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  return {platform::PermissionStatus{
      .kind = platform::PermissionKind::LowLevelHooks,
      .state = hook != nullptr ? platform::PermissionState::Granted : platform::PermissionState::Denied,
      .explanation = std::string(platform::hook_explanation()),
  }};
}

platform::CaptureDesktop system_capture_desktop() {
  return {
      .input_desktop_is_default = [] { return input_desktop_is_default(); },
      .cursor = [] { return read_cursor(); },
      .display = [] { return display_metrics(); },
      .park_cursor = [](platform::PixelPoint point) -> PlatformResult<> {
        if (SetCursorPos(point.x, point.y)) return {};
        return std::unexpected(
            PlatformError::os("could not prepare the Windows pointer for continuous remote capture"));
      },
  };
}

}  // namespace brindlepot::windows
