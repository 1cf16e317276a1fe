#include "platform/instance_guard.h"

#include <fmt/format.h>

namespace brindlepot::platform {

namespace {

using namespace std::chrono_literals;

constexpr auto kSearchTime = 3s;
constexpr auto kSearchPoll = 100ms;
constexpr auto kQuitWait = 8000ms;
constexpr auto kTerminateWait = 5000ms;
constexpr auto kLockWaitAfterTakeOver = 5000ms;

constexpr std::string_view kCannotCreateLock =
    "Could not check whether Velnor is already running. Please close other copies and try again.";
constexpr std::string_view kCannotCheckLock = "Could not check the running-copy lock. Nothing was closed.";
constexpr std::string_view kStillStarting =
    "Another copy is still starting or closing. Wait a moment, then reopen Velnor.";
constexpr std::string_view kNewerRunning =
    "A newer Velnor version is already running. Opening that copy instead of replacing it with an older one.";
constexpr std::string_view kCannotShow = "Could not show the running Velnor window. Open it from the tray.";
constexpr std::string_view kWindowChanged =
    "The previous window changed while you were choosing. Nothing was closed; please try again.";
constexpr std::string_view kCannotRequestQuit =
    "Could not request shutdown. Please quit the previous copy from its tray menu.";
constexpr std::string_view kCannotClose =
    "The previous copy could not be closed. This version will not start sharing. Quit the previous copy manually and "
    "try again.";
constexpr std::string_view kLaunchInProgress = "Another Velnor launch is in progress. This launch was cancelled.";
constexpr std::string_view kOlderStillRunning =
    "Another older copy is still running. Quit it from the tray and reopen this version.";

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ascii_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// One launch's walk through the steps; every return of `run` without a guard is an Exit, and the
// lock and the other copy's process handle close with this object.
class Acquisition {
 public:
  Acquisition(ProcessOps& ops, GuardUi& ui, const InstanceGuard::Options& options)
      : ops_(ops), ui_(ui), options_(options) {}

  // True: the lock is owned and no other copy is left.
  bool run() {
    const SidResult own = ops_.own_user_sid();
    if (!own.sid) return exit_with(own.error);
    own_sid_ = *own.sid;

    mutex_ = ops_.create_mutex(std::string(kGuardMutexPrefix) + own_sid_);
    if (!mutex_) return exit_with(kCannotCreateLock);
    switch (mutex_->wait(0ms)) {
      case GuardMutex::Wait::Owned:
        owned_ = true;
        break;
      case GuardMutex::Wait::Busy:
        owned_ = false;
        break;
      case GuardMutex::Wait::Failed:
        mutex_.reset();
        return exit_with(kCannotCheckLock);
    }

    const core::Clock& clock = *options_.clock;
    const core::Instant deadline = clock.now() + kSearchTime;
    RunningCopy copy;
    for (;;) {
      CopyLookup lookup = ops_.find_running_copy(own_sid_);
      if (auto* refused = std::get_if<RefusedCopy>(&lookup)) return exit_with(refused->text);
      if (auto* found = std::get_if<RunningCopy>(&lookup)) {
        copy = std::move(*found);
        break;
      }
      if (owned_) return true;
      if (clock.now() >= deadline) return exit_with(kStillStarting);
      clock.sleep_for(kSearchPoll);
    }
    return handle_copy(copy);
  }

  std::unique_ptr<GuardMutex> take_mutex() { return std::move(mutex_); }

 private:
  bool handle_copy(RunningCopy& copy) {
    if (copy.process->ended()) return take_over(copy);

    const core::VersionCode own_code = core::pack_version(options_.own_version).value_or(core::kUnknownVersionCode);
    if (copy.version && *copy.version >= own_code) {
      if (*copy.version > own_code) ui_.show_notice(kNewerRunning);
      ops_.allow_set_foreground(copy.process_id);
      if (!ops_.post_message(copy.window, kOpenWindowMessage)) return exit_with(kCannotShow);
      return false;
    }

    std::optional<std::string> decoded;
    if (copy.version) decoded = core::unpack_version(*copy.version);
    if (!copy.version) {
      const std::string question = switch_question(kUnknownCopyVersion, copy.image_path, options_.own_version);
      if (!ui_.ask_yes_no(kSwitchQuestionTitle, question)) return false;
    }
    if (copy.process->ended()) return take_over(copy);
    if (ops_.window_owner(copy.window) != copy.process_id) return exit_with(kWindowChanged);

    if (copy.version) {
      if (!ops_.post_message(copy.window, kQuitRequestMessage)) return exit_with(kCannotRequestQuit);
      if (copy.process->wait_for_end(kQuitWait)) {
        // A code that no version gives cannot be named; the copy is still replaced.
        if (decoded) options_.note->set(*decoded);
        return take_over(copy);
      }
    } else if (copy.process->ended()) {
      return take_over(copy);
    }
    return force_close(copy);
  }

  bool force_close(RunningCopy& copy) {
    if (!ui_.ask_yes_no(kForceQuestionTitle, force_question())) return false;
    if (copy.process->ended()) return take_over(copy);
    if (copy.process->terminate() && copy.process->wait_for_end(kTerminateWait)) return take_over(copy);
    return exit_with(kCannotClose);
  }

  bool take_over(RunningCopy& copy) {
    copy.process.reset();
    if (!owned_) {
      const GuardMutex::Wait wait = mutex_->wait(kLockWaitAfterTakeOver);
      if (wait != GuardMutex::Wait::Owned) return exit_with(kLaunchInProgress);
      owned_ = true;
    }
    CopyLookup lookup = ops_.find_running_copy(own_sid_);
    if (auto* refused = std::get_if<RefusedCopy>(&lookup)) return exit_with(refused->text);
    if (std::holds_alternative<RunningCopy>(lookup)) return exit_with(kOlderStillRunning);
    return true;
  }

  bool exit_with(std::string_view text) {
    ui_.show_notice(text);
    return false;
  }

  ProcessOps& ops_;
  GuardUi& ui_;
  const InstanceGuard::Options& options_;
  std::string own_sid_;
  std::unique_ptr<GuardMutex> mutex_;
  bool owned_ = false;
};

}  // namespace

bool is_velnor_executable(std::string_view image_path) {
  const std::size_t cut = image_path.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? image_path : image_path.substr(cut + 1);
  return equals_ascii_insensitive(name, "brindlepot.exe") || equals_ascii_insensitive(name, "velnor.exe");
}

std::string switch_question(std::string_view copy_version, std::string_view image_path, std::string_view own_version) {
  return fmt::format(
      "Velnor {} is running.\n\n{}\n\nClose it and open Velnor {}? Sharing will pause briefly. Your saved settings and "
      "paired computers will be kept.\n\nYes: close the previous copy and continue.\nNo: leave it running and cancel.",
      copy_version, image_path, own_version);
}

std::string force_question() {
  return "The previous copy did not close, or is too old to understand this request. You can cancel and use Quit "
         "Velnor in its tray menu instead.\n\nForce-closing interrupts sharing immediately. Unsaved setup changes may "
         "be lost. Use your physical mouse and release any held keys first.\n\nYes: force-close only the identified "
         "Velnor process.\nNo: cancel this launch.";
}

std::optional<InstanceGuard> InstanceGuard::acquire(ProcessOps& ops, GuardUi& ui, const Options& options) {
  Acquisition acquisition(ops, ui, options);
  if (!acquisition.run()) return std::nullopt;
  return InstanceGuard(acquisition.take_mutex());
}

}  // namespace brindlepot::platform
