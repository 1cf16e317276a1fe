#include "core/base/clock.h"

#include <algorithm>
#include <thread>

namespace brindlepot::core {

Instant SystemClock::now() const { return std::chrono::steady_clock::now(); }

std::int64_t SystemClock::unix_micros() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count());
}

void SystemClock::sleep_for(Duration duration) const { std::this_thread::sleep_for(duration); }

void SystemClock::wait_on(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          Duration limit) const {
  condition.wait_for(lock, limit);
}

void Clock::wait_on(std::condition_variable&, std::unique_lock<std::mutex>& lock, Duration limit) const {
  lock.unlock();
  sleep_for(limit);
  lock.lock();
}

// Never destroyed, like the log: a thread still running while the process ends may ask the time.
const Clock& system_clock() {
  static const SystemClock& clock = *new SystemClock;
  return clock;
}

}  // namespace brindlepot::core
