#pragma once

// Starting the real program (and stand-ins for it) as separate processes under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

inline Process launch(const std::filesystem::path& program, const std::wstring& arguments) {
  std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  Process process;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "could not start " << program << ": " << GetLastError();
    return process;
  }
  CloseHandle(info.hThread);
  process.handle.value = info.hProcess;
  process.id = info.dwProcessId;
  return process;
}

}  // namespace brindlepot::windows
