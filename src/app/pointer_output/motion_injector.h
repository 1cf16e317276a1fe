#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/base/app_error.h"
#include "app/pointer_output/pointer_command.h"
#include "app/pointer_output/pointer_output_event.h"
#include "app/pointer_output/pointer_output_shared.h"
#include "core/base/thread_spawner.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/input/mouse_button.h"
#include "core/base/named_thread.h"
#include "core/control/telemetry.h"
#include "core/wire/message_variants.h"
#include "platform/display_metrics.h"
#include "platform/input_injector.h"

namespace brindlepot::app {

struct MotionInjectorOptions {
  // Paces the thread and stamps its work; must outlive the handle and the thread.
  const core::Clock* clock = nullptr;
  // How long button, scroll and reset wait for the thread's answer.
  core::Duration reply_timeout = std::chrono::seconds(1);
  // None: NamedThread::spawn.
  core::ThreadSpawner spawn;
};

// The engine's handle of the `velnor-pointer-output` thread: hands the peer's motion samples over
// through the shared buffer and sends buttons, scrolls and resets as commands whose answers it
// waits for (at most the reply time-out, so a stuck platform call holds the engine at most that
// long). Every operation is called on the engine's thread. Dropping the handle shuts it down.
class MotionInjector {
 public:
  // Spawns the thread. Fails only when the system refuses to create it: "could not start the
  // pointer output thread", with the system's error as the cause.
  static std::expected<MotionInjector, AppError> start(std::shared_ptr<platform::InputInjector> injector,
                                                       std::shared_ptr<core::Telemetry> telemetry,
                                                       MotionInjectorOptions options = {});

  MotionInjector(MotionInjector&&) noexcept = default;
  MotionInjector& operator=(MotionInjector&& other) noexcept;
  MotionInjector(const MotionInjector&) = delete;
  MotionInjector& operator=(const MotionInjector&) = delete;
  ~MotionInjector();

  // Queues a peer sample for playout. Dropped uncounted while playout is off; a sample not newer
  // than the last accepted one is counted stale and dropped; the buffer keeps the newest 64.
  void submit(const core::msg::MouseMotion& sample);
  // Injects a peer button where its own sample (when given) puts the pointer; buffered samples up
  // to that sample are overtaken. Failed(NotRunning) when the thread is gone or does not answer.
  ButtonOutcome button(const std::optional<core::msg::MouseMotion>& motion, core::MouseButton button, bool pressed);
  // Injects a wheel turn at the pointer's current position. NotRunning when the thread is gone or
  // does not answer.
  platform::PlatformResult<> scroll(double dx, double dy);
  // Stops playout, forgets buffered samples and restarts the thread's playout at (x, y); playout
  // runs again (samples are accepted) only once the thread acknowledged an activating reset.
  void reset(double x, double y, const platform::DisplayMetrics& metrics, double motion_scale, bool activate);
  // Stops and joins the thread; a second call only sends Stop again.
  void shutdown();

  std::optional<PointerOutputEvent> try_next_event();
  PlayoutStats playout_stats() const;
  bool active() const { return shared_->active.load(); }
  // Microseconds since the shared start plus one at which the thread's current platform work
  // began; 0 while none is under way. Compare with `operation_stamp(now)` of the same state.
  std::uint64_t operation_started_us() const { return shared_->operation_started_us.load(); }
  const PointerOutputShared& shared() const { return *shared_; }

  // A handle over channels the caller serves instead of a thread, for tests of the handle alone.
  static MotionInjector attach(std::shared_ptr<PointerOutputShared> shared, core::Sender<PointerCommand> commands,
                               core::Receiver<PointerOutputEvent> events,
                               core::Duration reply_timeout = std::chrono::seconds(1));

 private:
  MotionInjector(core::Sender<PointerCommand> commands, core::Receiver<PointerOutputEvent> events,
                 std::shared_ptr<PointerOutputShared> shared, core::Duration reply_timeout);

  core::Sender<PointerCommand> commands_;
  core::Receiver<PointerOutputEvent> events_;
  std::shared_ptr<PointerOutputShared> shared_;
  std::optional<core::NamedThread> thread_;
  core::Duration reply_timeout_;
};

}  // namespace brindlepot::app
