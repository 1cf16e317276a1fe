#include "windows/file_revealer.h"

#include "windows/process_launcher.h"

namespace brindlepot::windows {

std::wstring explorer_select_command_line(const std::filesystem::path& explorer, const std::filesystem::path& file) {
  return L"\"" + explorer.native() + L"\" /select,\"" + file.native() + L"\"";
}

platform::PlatformResult<> Win32FileRevealer::reveal(const std::filesystem::path& file) {
  std::filesystem::path explorer;
  if (explorer_) {
    explorer = *explorer_;
  } else {
    const auto windows = Win32ProcessLauncher().windows_folder();
    if (!windows) return std::unexpected(platform::PlatformError::os("could not find the Windows folder"));
    explorer = *windows / L"explorer.exe";
  }
  return start_detached_with_command_line(explorer, explorer_select_command_line(explorer, file));
}

}  // namespace brindlepot::windows
