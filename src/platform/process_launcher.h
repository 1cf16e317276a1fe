#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/platform_error.h"

namespace brindlepot::platform {

// Starts other programs: an installer, the file explorer, the command interpreter. Programs are
// named by absolute path and get their arguments one by one, never through a shell, so no
// argument is ever read as a command.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts `program` and lets it run on its own: nothing waits for it or keeps it.
  virtual PlatformResult<> start_detached(const std::filesystem::path& program,
                                          std::span<const std::string> arguments) = 0;

  // Runs `program` without a console window until it ends and returns what it wrote to its
  // standard output, whatever its exit status.
  virtual PlatformResult<std::string> run_and_capture(const std::filesystem::path& program,
                                                      std::span<const std::string> arguments) = 0;

  // The system's own program folder (System32) and the Windows folder; none elsewhere.
  virtual std::optional<std::filesystem::path> system_folder() const = 0;
  virtual std::optional<std::filesystem::path> windows_folder() const = 0;
};

}  // namespace brindlepot::platform
