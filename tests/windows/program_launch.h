#pragma once

// Starting the real program (and stand-ins for it) as separate processes under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "windows/owned_handle.h"

namespace brindlepot::windows {

// A file of the host's file system, through Wine's Z: drive.
inline std::filesystem::path host_path(const char* unix_path) { return std::filesystem::path("Z:" + std::string(unix_path)); }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Process {
  Handle handle;
  DWORD id = 0;

  bool ended_within(std::chrono::milliseconds limit) const {
    return WaitForSingleObject(handle.value, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }
  DWORD exit_code() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle.value, &code);
    return code;
  }
};

// `creation_flags` as CreateProcessW takes them; with `output`, an inheritable handle, the program's
// standard output and standard error go there.
inline Process launch(const std::filesystem::path& program, const std::wstring& arguments, DWORD creation_flags = 0,
                      HANDLE output = nullptr) {
  std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION info{};
  Process process;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, creation_flags, nullptr, nullptr,
                      &startup, &info)) {
    ADD_FAILURE() << "could not start " << program << ": " << GetLastError();
    return process;
  }
  CloseHandle(info.hThread);
  process.handle.value = info.hProcess;
  process.id = info.dwProcessId;
  return process;
}

// Every top-level window, with the id of the process that owns it, in the system's order.
inline std::vector<std::pair<HWND, DWORD>> top_level_windows() {
  std::vector<std::pair<HWND, DWORD>> found;
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        reinterpret_cast<std::vector<std::pair<HWND, DWORD>>*>(out)->emplace_back(window, owner);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The first top-level window of `process_id` that `matches`.
inline HWND window_of(DWORD process_id, const std::function<bool(HWND)>& matches) {
  for (const auto& [window, owner] : top_level_windows()) {
    if (owner == process_id && matches(window)) return window;
  }
  return nullptr;
}

// The tray window owned by `process_id`, once it exists.
inline HWND tray_window_of(DWORD process_id) {
  return window_of(process_id, [](HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wstring_view(name) == L"VelnorTray037";
  });
}

inline std::wstring window_text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace brindlepot::windows
