#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_revealer.h"

namespace brindlepot::windows {

// explorer's command line that opens the file's folder with the file selected:
// "<explorer>" /select,"<file>". explorer reads its command line itself, so the path is quoted
// as a whole after the comma rather than by the C runtime's rules.
std::wstring explorer_select_command_line(const std::filesystem::path& explorer, const std::filesystem::path& file);

// Reveals files with the Windows folder's explorer.exe, named by its absolute path: the program
// runs elevated, and a bare "explorer" would be searched for in the program's own and the
// current folder first.
class Win32FileRevealer final : public platform::FileRevealer {
 public:
  // explorer.exe in the Windows folder.
  Win32FileRevealer() = default;
  // Another program in its place (tests start a probe that records its command line).
  explicit Win32FileRevealer(std::filesystem::path explorer) : explorer_(std::move(explorer)) {}

  platform::PlatformResult<> reveal(const std::filesystem::path& file) override;

 private:
  std::optional<std::filesystem::path> explorer_;
};

}  // namespace brindlepot::windows
