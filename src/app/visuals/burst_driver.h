#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/base/thread_spawner.h"
#include "app/visuals/burst_animation.h"
#include "app/visuals/ribbon_renderer.h"
#include "core/base/clock.h"
#include "core/base/named_thread.h"
#include "platform/crossing_overlay.h"

namespace brindlepot::app {

inline constexpr std::string_view kBurstThreadName = "velnor-crossing";
inline constexpr std::string_view kBurstLogTarget = "brindlepot_app::visuals::driver";
inline constexpr std::string_view kBurstThreadFailedText =
    "the crossing burst thread could not start; the effect is disabled";

// What the owner's thread and the burst thread share: a one-slot trigger, where a newer trigger
// replaces one not yet taken, and the stop flag.
class BurstSignal {
 public:
  void post(BurstTrigger trigger);
  // Raises the stop flag and wakes the thread.
  void request_stop();
  bool stop_requested() const { return stop_.load(std::memory_order_acquire); }

  // Waits until a trigger is pending, stop is requested or `timeout` has passed (none: no limit;
  // zero or less: no wait), then takes the pending trigger, if any, out of the slot.
  std::optional<BurstTrigger> wait_and_take(std::optional<core::Duration> timeout);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<BurstTrigger> pending_;
  std::atomic<bool> stop_{false};
};

// The body of velnor-crossing: waits for a trigger or the next frame, animates, and hides a
// visible frame once stopped. Demonstration mode is read from the environment as it starts.
void run_burst_thread(BurstSignal& signal, std::shared_ptr<platform::CrossingOverlay> overlay,
                      RibbonRenderer renderer, const core::Clock& clock);

struct BurstDriverOptions {
  RibbonRenderer renderer = default_ribbon_renderer();
  const core::Clock* clock = &core::system_clock();
  core::ThreadSpawner spawner = core::system_thread_spawner();
};

// Owns the velnor-crossing thread, which plays a crossing burst on a CrossingOverlay whenever it
// is triggered. A driver whose thread could not start, or a disabled one, ignores triggers; the
// caller never has to check. Stopping (also on destruction) joins the thread, which hides a
// visible frame first.
class BurstDriver {
 public:
  // Never fails: when the thread cannot be created the overlay is let go, a warning is logged and
  // the driver is disabled.
  static BurstDriver start(std::shared_ptr<platform::CrossingOverlay> overlay, BurstDriverOptions options = {});
  // A driver without a thread, for a runtime started without the crossing effect.
  static BurstDriver disabled();

  BurstDriver(BurstDriver&& other) noexcept = default;
  BurstDriver& operator=(BurstDriver&& other) noexcept;
  BurstDriver(const BurstDriver&) = delete;
  BurstDriver& operator=(const BurstDriver&) = delete;
  ~BurstDriver();

  // Bursts at (x, y) screen pixels, replacing a burst in progress. Never waits for the thread.
  void trigger(double x, double y);
  // Ends the thread and waits for it: at most one frame's drawing. Idempotent.
  void stop();
  // Whether a thread runs (has not been stopped, and could start).
  bool running() const { return thread_.joinable(); }

 private:
  explicit BurstDriver(std::shared_ptr<BurstSignal> signal) : signal_(std::move(signal)) {}

  std::shared_ptr<BurstSignal> signal_;
  core::NamedThread thread_;
};

}  // namespace brindlepot::app
