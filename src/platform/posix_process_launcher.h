#pragma once

#include <mutex>
#include <vector>

#include "platform/process_launcher.h"

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace brindlepot::platform {

// posix_spawn with the absolute path and the arguments as given. Off Windows only.
class PosixProcessLauncher final : public ProcessLauncher {
 public:
  PosixProcessLauncher() = default;
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  PlatformResult<> start_detached(const std::filesystem::path& program,
                                  std::span<const std::string> arguments) override;
  PlatformResult<std::string> run_and_capture(const std::filesystem::path& program,
                                              std::span<const std::string> arguments) override;
  std::optional<std::filesystem::path> system_folder() const override { return std::nullopt; }
  std::optional<std::filesystem::path> windows_folder() const override { return std::nullopt; }

 private:
#ifndef _WIN32
  // Children started detached are collected once they end (at the next launch or when the
  // launcher goes), so they do not linger as zombies.
  void reap_detached();

  std::mutex mutex_;
  std::vector<pid_t> detached_;
#endif
};

}  // namespace brindlepot::platform
