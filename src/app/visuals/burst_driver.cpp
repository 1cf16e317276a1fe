#include "app/visuals/burst_driver.h"

#include <string>
#include <utility>

#include "core/base/log.h"

namespace brindlepot::app {

void BurstSignal::post(BurstTrigger trigger) {
  {
    std::lock_guard lock(mutex_);
    pending_ = trigger;
  }
  wake_.notify_all();
}

void BurstSignal::request_stop() {
  {
    // Written under the lock so a waiter between its check and its sleep cannot miss it.
    std::lock_guard lock(mutex_);
    stop_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

std::optional<BurstTrigger> BurstSignal::wait_and_take(std::optional<core::Duration> timeout) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return pending_.has_value() || stop_.load(std::memory_order_acquire); };
  if (!timeout) {
    wake_.wait(lock, ready);
  } else if (*timeout > core::Duration::zero()) {
    wake_.wait_for(lock, *timeout, ready);
  }
  return std::exchange(pending_, std::nullopt);
}

void run_burst_thread(BurstSignal& signal, std::shared_ptr<platform::CrossingOverlay> overlay,
                      RibbonRenderer renderer, const core::Clock& clock) {
  BurstAnimator animator(std::move(overlay), std::move(renderer), clock.now(), burst_demo_requested_by_environment());
  while (!signal.stop_requested()) {
    const core::Instant now = clock.now();
    std::optional<core::Duration> timeout;
    if (const auto deadline = animator.wait_deadline(now)) timeout = *deadline - now;
    const std::optional<BurstTrigger> taken = signal.wait_and_take(timeout);
    if (signal.stop_requested()) break;
    animator.advance(clock.now(), taken);
  }
  animator.finish();
}

BurstDriver BurstDriver::start(std::shared_ptr<platform::CrossingOverlay> overlay, BurstDriverOptions options) {
  BurstDriver driver(std::make_shared<BurstSignal>());
  const core::Clock& clock = options.clock != nullptr ? *options.clock : core::system_clock();
  auto body = [signal = driver.signal_, overlay = std::move(overlay), renderer = std::move(options.renderer),
               &clock]() mutable {
    try {
      run_burst_thread(*signal, std::move(overlay), std::move(renderer), clock);
    } catch (...) {
      // The effect is decoration: a failure inside it must not take the program down.
    }
  };
  auto thread = options.spawner(std::string(kBurstThreadName), std::move(body));
  if (!thread) {
    // The refused body, and with it the overlay, is gone already.
    core::log::warn(kBurstLogTarget, kBurstThreadFailedText, {{"error", thread.error().message()}});
    return driver;
  }
  driver.thread_ = std::move(*thread);
  return driver;
}

BurstDriver BurstDriver::disabled() { return BurstDriver(std::make_shared<BurstSignal>()); }

BurstDriver& BurstDriver::operator=(BurstDriver&& other) noexcept {
  if (this != &other) {
    stop();
    signal_ = std::move(other.signal_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

BurstDriver::~BurstDriver() { stop(); }

void BurstDriver::trigger(double x, double y) {
  if (!signal_ || !thread_.joinable()) return;
  signal_->post(BurstTrigger{x, y});
}

void BurstDriver::stop() {
  if (signal_) signal_->request_stop();
  thread_.join();
}

}  // namespace brindlepot::app
