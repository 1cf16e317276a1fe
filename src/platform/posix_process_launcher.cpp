#include "platform/posix_process_launcher.h"

#ifndef _WIN32

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/base/path_display.h"

extern char** environ;

namespace brindlepot::platform {
namespace {

PlatformError launch_error(const std::filesystem::path& program, int error) {
  return PlatformError::os("could not start " + core::path_display(program) + ": " +
                           std::error_code(error, std::generic_category()).message());
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::vector<char*> argv_of(const std::filesystem::path& program, std::span<const std::string> arguments,
                           std::vector<std::string>& storage) {
  storage.assign({program.native()});
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

PlatformResult<pid_t> spawn(const std::filesystem::path& program, std::span<const std::string> arguments,
                            SpawnActions& actions) {
  if (!program.is_absolute()) return std::unexpected(launch_error(program, EINVAL));
  std::vector<std::string> storage;
  std::vector<char*> argv = argv_of(program, arguments, storage);
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int result = ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (result != 0) return std::unexpected(launch_error(program, result));
  return pid;
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() { reap_detached(); }

void PosixProcessLauncher::reap_detached() {
  std::lock_guard lock(mutex_);
  std::erase_if(detached_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

PlatformResult<> PosixProcessLauncher::start_detached(const std::filesystem::path& program,
                                                      std::span<const std::string> arguments) {
  reap_detached();
  SpawnActions actions;
  auto pid = spawn(program, arguments, actions);
  if (!pid) return std::unexpected(std::move(pid).error());
  std::lock_guard lock(mutex_);
  detached_.push_back(*pid);
  return {};
}

PlatformResult<std::string> PosixProcessLauncher::run_and_capture(const std::filesystem::path& program,
                                                                  std::span<const std::string> arguments) {
  reap_detached();
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(launch_error(program, errno));
  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[1], STDOUT_FILENO);
  auto pid = spawn(program, arguments, actions);
  ::close(pipe_ends[1]);
  if (!pid) {
    ::close(pipe_ends[0]);
    return std::unexpected(std::move(pid).error());
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  while (::waitpid(*pid, nullptr, 0) == -1 && errno == EINTR) {
  }
  return output;
}

}  // namespace brindlepot::platform

#endif
