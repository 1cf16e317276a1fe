#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "support/eventually.h"
#include "windows/utf16.h"

namespace brindlepot::test {

// Runs a shell command of the host (xdotool, import) under Wine and waits until it ends, calling
// `while_waiting` between looks (a test window pumps its messages there). Empty on success,
// otherwise what went wrong. Wine starts host programs but gives no handle to wait on, so the
// command leaves its exit code in a file; without this, callers that poll would pile up host
// processes (and their X connections) faster than they end.
inline std::string run_on_host(const std::string& command, const std::function<void()>& while_waiting = {},
                               std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  static int runs = 0;
  const std::string done = "/tmp/velnor-host-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
  std::wstring line =
      windows::to_wide("Z:\\bin\\sh -c \"" + command + "; echo $? > " + done + ".part && mv " + done + ".part " + done + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof(STARTUPINFOW);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return "CreateProcessW failed with " + std::to_string(GetLastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::wstring done_file = windows::to_wide("Z:" + done);
  const bool ended = eventually(
      [&] {
        if (while_waiting) while_waiting();
        return GetFileAttributesW(done_file.c_str()) != INVALID_FILE_ATTRIBUTES;
      },
      limit);
  if (!ended) return "the command did not end in time";
  std::string exit_code;
  if (std::FILE* file = _wfopen(done_file.c_str(), L"r")) {
    char text[16] = {};
    exit_code = std::fgets(text, sizeof(text), file) != nullptr ? text : "";
    std::fclose(file);
  }
  DeleteFileW(done_file.c_str());
  return exit_code.starts_with("0") ? std::string() : "the command ended with " + exit_code;
}

}  // namespace brindlepot::test
