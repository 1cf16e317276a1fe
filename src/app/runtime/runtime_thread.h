#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/base/app_error.h"
#include "app/runtime/desktop_runtime.h"
#include "app/runtime/pending_route.h"
#include "app/runtime/runtime_messages.h"
#include "app/runtime/runtime_parts.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/settings/config.h"
#include "core/base/named_thread.h"
#include "net/link/link_config.h"

namespace brindlepot::app {

inline constexpr std::string_view kRuntimeThreadName = "brindlepot-desktop-runtime";
inline constexpr std::chrono::milliseconds kRuntimeTickBudget{8};
inline constexpr std::chrono::milliseconds kStatusSnapshotInterval{150};
inline constexpr std::chrono::seconds kPairingAnswerTimeout{110};
inline constexpr std::string_view kTrayPauseReason = "Sharing paused from the Windows tray.";

// Everything the runtime thread owns from its start.
struct RuntimeStartPackage {
  core::Config settings;
  core::Receiver<RuntimeCommand> commands;
  RuntimeEventSender events;
  std::optional<PendingRoute> pending_route;
  // A safety pause the interface kept across a restart.
  std::optional<std::string> pause_reason;
  // The configuration folder, or why it could not be determined (then the thread only fails).
  std::expected<std::filesystem::path, AppError> config_folder;
};

// Asks the user, through the interface, to confirm a pairing code; the link calls it on its
// supervisor thread. False when the interface is gone, when the answer does not come within
// `timeout`, or when the reply channel closes without one.
bool confirm_pairing_with_user(const RuntimeEventSender& events, std::string_view code, std::string_view peer_name,
                               std::string_view device_id,
                               std::chrono::milliseconds timeout = kPairingAnswerTimeout);

// The runtime thread's body as steps: begin (folder, identity, runtime, initial pause,
// Running), pass after pass, then finish (the stop sequence and Stopped). Tests drive it with a
// fake clock; run_desktop_runtime strings the steps together.
class RuntimeLoop {
 public:
  // Posts Running and returns the loop, or posts the one Failed and returns none.
  static std::optional<RuntimeLoop> begin(RuntimeStartPackage package, RuntimeParts parts = {});

  RuntimeLoop(RuntimeLoop&&) noexcept = default;
  RuntimeLoop& operator=(RuntimeLoop&&) = delete;
  ~RuntimeLoop() = default;

  // One pass: at most one command, one tick, the pending events, and a snapshot every 150 ms.
  // False when the loop should end: Shutdown, a closed command channel (the interface is gone,
  // and a runtime left running would go on holding the user's input), or the stop flag.
  bool pass();
  // The stop sequence: stop flag, engine shutdown, capture stopped, link stopped, Stopped
  // posted, runtime dropped.
  void finish();

  DesktopRuntime& runtime() { return *runtime_; }

 private:
  RuntimeLoop(DesktopRuntime runtime, core::Receiver<RuntimeCommand> commands, RuntimeEventSender events);

  void post(RuntimeEvent event) { (void)events_.send(std::move(event)); }
  // False for Shutdown.
  bool handle(RuntimeCommand command);
  void post_pending_events();
  void post_snapshot_when_due();

  std::optional<DesktopRuntime> runtime_;
  core::Receiver<RuntimeCommand> commands_;
  RuntimeEventSender events_;
  core::Instant last_snapshot_at_;
};

// The whole thread body.
void run_desktop_runtime(RuntimeStartPackage package, RuntimeParts parts = {});

// The interface's handle of a running runtime thread. Dropping it refuses every pairing prompt
// still queued for the interface, sends Shutdown and waits for the thread's stop sequence.
class RuntimeHandle {
 public:
  // Creates the two channels and starts the thread. A thread the system refuses is an error.
  static std::expected<RuntimeHandle, std::error_code> start(core::Config settings,
                                                             std::optional<PendingRoute> pending_route,
                                                             std::optional<std::string> pause_reason,
                                                             std::expected<std::filesystem::path, AppError> config_folder,
                                                             RuntimeParts parts = {});
  // A handle over channels whose far ends the caller keeps, without a thread: an interface
  // can then be driven by scripted events. Dropping it behaves as for a running thread.
  static RuntimeHandle attach(core::Sender<RuntimeCommand> commands, core::Receiver<RuntimeEvent> events) {
    return RuntimeHandle(std::move(commands), std::move(events), core::NamedThread{});
  }

  RuntimeHandle(RuntimeHandle&& other) noexcept
      : commands_(std::move(other.commands_)),
        events_(std::exchange(other.events_, std::nullopt)),
        thread_(std::move(other.thread_)) {}
  RuntimeHandle& operator=(RuntimeHandle&&) = delete;
  RuntimeHandle(const RuntimeHandle&) = delete;
  RuntimeHandle& operator=(const RuntimeHandle&) = delete;
  ~RuntimeHandle();

  // A closed channel (the thread has ended) drops the command.
  void send(RuntimeCommand command) { (void)commands_.send(std::move(command)); }
  core::Receiver<RuntimeEvent>& events() { return *events_; }

 private:
  RuntimeHandle(core::Sender<RuntimeCommand> commands, core::Receiver<RuntimeEvent> events, core::NamedThread thread)
      : commands_(std::move(commands)), events_(std::move(events)), thread_(std::move(thread)) {}

  core::Sender<RuntimeCommand> commands_;
  std::optional<core::Receiver<RuntimeEvent>> events_;
  core::NamedThread thread_;
};

}  // namespace brindlepot::app
