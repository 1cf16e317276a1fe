#include "windows/process_launcher.h"

#include <windows.h>

#include <system_error>

#include "core/base/path_display.h"
#include "windows/owned_handle.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

platform::PlatformError launch_error(const std::filesystem::path& program, DWORD error) {
  return platform::PlatformError::os("could not start " + core::path_display(program) + ": " +
                                     std::error_code(static_cast<int>(error), std::system_category()).message());
}

void append_quoted(std::wstring& out, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    out += argument;
    return;
  }
  out.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote: the argument's own quote, or the closing one.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
}

std::optional<std::filesystem::path> folder_from(UINT (*query)(LPWSTR, UINT)) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = query(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(length);
  }
}

// Creates the process with no console window; `startup` says where its standard handles go.
platform::PlatformResult<PROCESS_INFORMATION> create(const std::filesystem::path& program, std::wstring line,
                                                     STARTUPINFOW& startup, bool inherit) {
  if (!program.is_absolute()) return std::unexpected(launch_error(program, ERROR_BAD_PATHNAME));
  PROCESS_INFORMATION info{};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, inherit ? TRUE : FALSE,
                     CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &info) == 0) {
    return std::unexpected(launch_error(program, GetLastError()));
  }
  return info;
}

}  // namespace

std::wstring command_line(const std::filesystem::path& program, std::span<const std::string> arguments) {
  std::wstring line;
  append_quoted(line, program.native());
  for (const std::string& argument : arguments) {
    line.push_back(L' ');
    append_quoted(line, to_wide(argument));
  }
  return line;
}

platform::PlatformResult<> start_detached_with_command_line(const std::filesystem::path& program, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  auto info = create(program, std::move(line), startup, false);
  if (!info) return std::unexpected(std::move(info).error());
  CloseHandle(info->hThread);
  CloseHandle(info->hProcess);
  return {};
}

platform::PlatformResult<> Win32ProcessLauncher::start_detached(const std::filesystem::path& program,
                                                                std::span<const std::string> arguments) {
  return start_detached_with_command_line(program, command_line(program, arguments));
}

platform::PlatformResult<std::string> Win32ProcessLauncher::run_and_capture(const std::filesystem::path& program,
                                                                            std::span<const std::string> arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle read_end;
  Handle write_end;
  if (CreatePipe(&read_end.value, &write_end.value, &inheritable, 0) == 0) {
    return std::unexpected(launch_error(program, GetLastError()));
  }
  // Only the child's end is inherited; the child would otherwise hold our end open too.
  SetHandleInformation(read_end.value, HANDLE_FLAG_INHERIT, 0);
  Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.value;
  startup.hStdOutput = write_end.value;
  startup.hStdError = nul.value;
  auto info = create(program, command_line(program, arguments), startup, true);
  write_end.reset();
  nul.reset();
  if (!info) return std::unexpected(std::move(info).error());
  Handle process(info->hProcess);
  CloseHandle(info->hThread);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end.value, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
    output.append(buffer, got);
  }
  WaitForSingleObject(process.value, INFINITE);
  return output;
}

std::optional<std::filesystem::path> Win32ProcessLauncher::system_folder() const {
  return folder_from(GetSystemDirectoryW);
}

std::optional<std::filesystem::path> Win32ProcessLauncher::windows_folder() const {
  return folder_from(GetWindowsDirectoryW);
}

}  // namespace brindlepot::windows
