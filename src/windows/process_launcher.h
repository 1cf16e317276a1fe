#pragma once

#include <span>
#include <string>

#include "platform/process_launcher.h"

namespace brindlepot::windows {

// The command line Windows programs split back into `arguments` (the C runtime's and
// CommandLineToArgvW's rules): the program's path first, then each argument, quoted when it
// is empty or holds a space, tab, line break or quote, with backslashes doubled only where a
// quote follows them.
std::wstring command_line(const std::filesystem::path& program, std::span<const std::string> arguments);

// Starts `program` (an absolute path) with `line` as its whole command line, taken as it is, for
// programs that read their command line themselves instead of by the C runtime's rules (the
// file explorer). Nothing waits for it or keeps it.
platform::PlatformResult<> start_detached_with_command_line(const std::filesystem::path& program, std::wstring line);

// CreateProcessW with the absolute path as the application name, so no search path is
// consulted, and no console window.
class Win32ProcessLauncher final : public platform::ProcessLauncher {
 public:
  platform::PlatformResult<> start_detached(const std::filesystem::path& program,
                                            std::span<const std::string> arguments) override;
  platform::PlatformResult<std::string> run_and_capture(const std::filesystem::path& program,
                                                        std::span<const std::string> arguments) override;
  std::optional<std::filesystem::path> system_folder() const override;
  std::optional<std::filesystem::path> windows_folder() const override;
};

}  // namespace brindlepot::windows
