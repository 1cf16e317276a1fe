#include "windows/windows_injector.h"

#include <windows.h>

#include <variant>
#include <vector>

#include "platform/hooks/hook_decisions.h"
#include "windows/capture_backend.h"
#include "windows/desktop_queries.h"
#include "windows/display_brightness.h"

namespace brindlepot::windows {
namespace {

INPUT to_input(const platform::InputRecord& record) {
  INPUT input{};
  if (const auto* mouse = std::get_if<platform::MouseRecord>(&record)) {
    input.type = INPUT_MOUSE;
    input.mi.dx = mouse->dx;
    input.mi.dy = mouse->dy;
    input.mi.mouseData = static_cast<DWORD>(mouse->mouse_data);
    input.mi.dwFlags = mouse->flags;
    input.mi.time = 0;
    input.mi.dwExtraInfo = platform::kInjectionMarker;
  } else {
    const auto& keyboard = std::get<platform::KeyboardRecord>(record);
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = keyboard.virtual_key;
    input.ki.wScan = keyboard.scan_code;
    input.ki.dwFlags = keyboard.flags;
    input.ki.time = 0;
    input.ki.dwExtraInfo = platform::kInjectionMarker;
  }
  return input;
}

}  // namespace

platform::InjectionSystem win32_injection_system() {
  return {
      .send_input = [](std::span<const platform::InputRecord> records) -> std::size_t {
        std::vector<INPUT> inputs;
        inputs.reserve(records.size());
        for (const platform::InputRecord& record : records) inputs.push_back(to_input(record));
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
      },
      .primary_display_size =
          [] {
            return platform::InjectionSystem::DisplaySize{GetSystemMetrics(SM_CXSCREEN),
                                                          GetSystemMetrics(SM_CYSCREEN)};
          },
      .cursor = []() -> std::optional<platform::PixelPoint> {
        POINT point{};
        if (!GetCursorPos(&point)) return std::nullopt;
        return platform::PixelPoint{point.x, point.y};
      },
      .set_cursor = [](platform::PixelPoint point) { return SetCursorPos(point.x, point.y) != FALSE; },
      .input_desktop_available = [] { return input_desktop_is_default(); },
      .cursor_position = [] { return cursor_position(); },
      .display_metrics = [] { return display_metrics(); },
      .step_brightness = [](bool up) { return step_display_brightness(up); },
  };
}

std::shared_ptr<platform::SendInputInjector> make_windows_injector() {
  return std::make_shared<platform::SendInputInjector>(process_capture_state(), process_capture_stats(),
                                                       core::system_clock(), win32_injection_system());
}

}  // namespace brindlepot::windows
