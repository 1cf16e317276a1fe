#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/base/app_version.h"
#include "core/base/clock.h"
#include "core/base/replaced_version_note.h"

// One running copy per user: a per-user lock, and the running copy's tray window as the door
// through which a starting copy asks its version, brings it forward or asks it to quit.
namespace brindlepot::platform {

// Window messages of the tray window that copies of different versions share.
inline constexpr std::uint32_t kQueryVersionMessage = 0x803D;
inline constexpr std::uint32_t kOpenWindowMessage = 0x803E;
inline constexpr std::uint32_t kQuitRequestMessage = 0x803F;

// The class of the tray window, which is what a starting copy looks for.
inline constexpr std::string_view kTrayWindowClass = "VelnorTray037";
inline constexpr std::string_view kGuardMutexPrefix = "Local\\Velnor.Desktop.";

// Texts the lookup of the running copy refuses with.
namespace guard_text {
inline constexpr std::string_view kUnidentified = "Could not identify the previous Velnor copy.";
inline constexpr std::string_view kNoAccess =
    "Windows did not allow access to the previous copy. Quit Velnor from its tray menu, then reopen this version.";
inline constexpr std::string_view kOtherUser = "Another Windows user owns the existing copy. It will not be closed.";
inline constexpr std::string_view kUnverifiedProgram =
    "Could not verify the previous program. Please quit it manually.";
inline constexpr std::string_view kUnrecognisedProgram =
    "The existing window does not belong to a recognized Velnor executable. Nothing was closed.";
// process_user_sid's texts.
inline constexpr std::string_view kNoToken =
    "Cannot verify the running copy's Windows user. Please quit it from its tray menu.";
inline constexpr std::string_view kUserUnverified = "Could not verify the Windows user.";
inline constexpr std::string_view kUserUnreadable = "Could not read the Windows user.";
}  // namespace guard_text

// The executables a copy of this program may run from; compared ASCII case-insensitively
// with the last component of `image_path` (either separator).
bool is_velnor_executable(std::string_view image_path);

// The per-user lock. Dropping it releases it when this process owns it, then closes it.
class GuardMutex {
 public:
  enum class Wait : std::uint8_t {
    Owned,   // this process owns it now (an abandoned lock counts: its holder died)
    Busy,    // another process holds it
    Failed,  // the wait itself failed
  };
  virtual ~GuardMutex() = default;
  // Zero `limit`: a look without waiting.
  virtual Wait wait(std::chrono::milliseconds limit) = 0;
};

// The running copy's process, opened for waiting, querying and terminating; dropping it closes
// the handle.
class CopyProcess {
 public:
  virtual ~CopyProcess() = default;
  // True once the process has ended (a zero-time wait that succeeds).
  virtual bool ended() = 0;
  // Waits at most `limit` for the process to end.
  virtual bool wait_for_end(std::chrono::milliseconds limit) = 0;
  // Ends it with exit code 0; true when the system accepted.
  virtual bool terminate() = 0;
};

// What the lookup learns about the running copy.
struct RunningCopy {
  std::string image_path;
  // The version query's reply when it was answered in time and not 0.
  std::optional<core::VersionCode> version;
  // The tray window, as the system's handle value.
  std::uintptr_t window = 0;
  // The window's owner at lookup time.
  std::uint32_t process_id = 0;
  std::unique_ptr<CopyProcess> process;
};

struct NoRunningCopy {};
struct RefusedCopy {
  std::string text;  // for the user
};
using CopyLookup = std::variant<NoRunningCopy, RunningCopy, RefusedCopy>;

// The user's security identifier, or the text to show.
struct SidResult {
  std::optional<std::string> sid;
  std::string error;
};

// What the guard asks of the system.
class ProcessOps {
 public:
  virtual ~ProcessOps() = default;
  // The security identifier of this process's user, or the text to show.
  virtual SidResult own_user_sid() = 0;
  // Creates (or opens) the named lock, not owned; none when the system refused.
  virtual std::unique_ptr<GuardMutex> create_mutex(const std::string& name) = 0;
  virtual CopyLookup find_running_copy(const std::string& own_sid) = 0;
  // The process owning `window` now; 0 when it has none.
  virtual std::uint32_t window_owner(std::uintptr_t window) = 0;
  // Posts one of the inter-copy messages (0, 0); false when the post failed.
  virtual bool post_message(std::uintptr_t window, std::uint32_t message) = 0;
  virtual void allow_set_foreground(std::uint32_t process_id) = 0;
};

// How the guard talks to the user before any window of the program exists.
class GuardUi {
 public:
  virtual ~GuardUi() = default;
  // An information box captioned "Velnor".
  virtual void show_notice(std::string_view text) = 0;
  // A Yes/No question with "No" the default; true only for "Yes".
  virtual bool ask_yes_no(std::string_view title, std::string_view text) = 0;
};

inline constexpr std::string_view kSwitchQuestionTitle = "Switch Velnor versions?";
inline constexpr std::string_view kForceQuestionTitle = "Force-close the previous Velnor?";
// The first line's version text when the running copy did not tell its version.
inline constexpr std::string_view kUnknownCopyVersion = "an older or unresponsive version";

// The switch question for a copy described by `copy_version` at `image_path`, offering
// `own_version`.
std::string switch_question(std::string_view copy_version, std::string_view image_path, std::string_view own_version);
std::string force_question();

// The held lock: the process is the one running copy while this lives.
class InstanceGuard {
 public:
  struct Options {
    const core::Clock* clock = &core::system_clock();
    std::string_view own_version = core::kAppVersion;
    core::ReplacedVersionNote* note = &core::replaced_version_note();
  };

  // The lock held (start-up goes on), or none: end quietly, every message has been shown.
  static std::optional<InstanceGuard> acquire(ProcessOps& ops, GuardUi& ui, const Options& options);
  static std::optional<InstanceGuard> acquire(ProcessOps& ops, GuardUi& ui) { return acquire(ops, ui, Options{}); }

  InstanceGuard(InstanceGuard&&) noexcept = default;
  InstanceGuard& operator=(InstanceGuard&&) noexcept = default;

 private:
  explicit InstanceGuard(std::unique_ptr<GuardMutex> mutex) : mutex_(std::move(mutex)) {}
  std::unique_ptr<GuardMutex> mutex_;
};

}  // namespace brindlepot::platform
