#include "windows/windows_test_control.h"

#include <windows.h>

#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "platform/hooks/test_control_records.h"
#include "windows/capture_backend.h"

namespace brindlepot::windows {

platform::PlatformTestControl::Answer WindowsTestControl::input(const nlohmann::json& request) {
  auto events = platform::read_test_input(request);
  if (!events) return std::unexpected(events.error());
  const std::vector<platform::InputRecord> records =
      platform::test_input_records(*events, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  std::vector<INPUT> inputs;
  inputs.reserve(records.size());
  for (const platform::InputRecord& record : records) {
    const auto& mouse = std::get<platform::MouseRecord>(record);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = mouse.dx;
    input.mi.dy = mouse.dy;
    input.mi.mouseData = static_cast<DWORD>(mouse.mouse_data);
    input.mi.dwFlags = mouse.flags;
    inputs.push_back(input);
  }
  // One record a call, so the hooks and raw input see each step as the user's mouse makes it.
  std::size_t sent = 0;
  for (INPUT& input : inputs) sent += SendInput(1, &input, sizeof(INPUT));
  if (sent != inputs.size()) {
    return std::unexpected("SendInput took " + std::to_string(sent) + " of " + std::to_string(inputs.size()) +
                           " records (error " + std::to_string(GetLastError()) + ")");
  }
  return nlohmann::json{{"sent", sent}};
}

platform::PlatformTestControl::Answer WindowsTestControl::injector() {
  nlohmann::json answer;
  for (const auto& [name, value] : process_capture_stats()->snapshot().counters()) answer[std::string(name)] = value;
  const platform::CaptureState& state = process_capture_state();
  answer["marked_moves_seen"] = state.marked_moves_seen.load();
  answer["injections_unseen"] = state.injections_unseen.load();
  answer["injection_stalled"] = state.injection_stalled.load();
  POINT cursor{};
  if (GetCursorPos(&cursor)) answer["cursor"] = {{"x", cursor.x}, {"y", cursor.y}};
  return answer;
}

platform::PlatformTestControl::Answer WindowsTestControl::clipboard(const nlohmann::json&) {
  return std::unexpected(std::string("the clipboard here is the system's: use the system's own tools"));
}

platform::PlatformTestControl::Answer WindowsTestControl::permission(const nlohmann::json&) {
  return std::unexpected(std::string("the hooks' permission cannot be changed on Windows"));
}

}  // namespace brindlepot::windows
