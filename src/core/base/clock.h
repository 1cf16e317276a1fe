#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brindlepot::core {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// Every reader of time takes a Clock so tests can drive it. Intervals and deadlines use `now`
// (monotonic); wire stamps and traces use `unix_micros` (wall clock).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  // Wall-clock microseconds since the Unix epoch; 0 for any time before 1970.
  virtual std::int64_t unix_micros() const = 0;
  virtual void sleep_for(Duration duration) const = 0;
  // Waits on `condition` with `lock` held for at most `limit`; it may return early or spuriously.
  // A clock that cannot block on a condition sleeps through the whole limit, lock released.
  virtual void wait_on(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                       Duration limit) const;
};

class SystemClock final : public Clock {
 public:
  Instant now() const override;
  std::int64_t unix_micros() const override;
  void sleep_for(Duration duration) const override;
  void wait_on(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               Duration limit) const override;
};

// The process's one real clock.
const Clock& system_clock();

}  // namespace brindlepot::core
