#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/base/clock.h"

namespace brindlepot::test {

// A clock whose time moves only when the test advances it, while its sleeps pass in real time
// (1 ms each, whatever was asked) and are counted: for a thread loop the test cannot step, such
// as a watchdog. Waiting until the count has grown by two proves a whole pass ran after a change.
class PacedClock final : public core::Clock {
 public:
  core::Instant now() const override { return core::Instant(core::Duration(monotonic_.load())); }
  std::int64_t unix_micros() const override { return 1'700'000'000'000'000; }
  void sleep_for(core::Duration /*duration*/) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sleeps_.fetch_add(1);
  }

  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> by) {
    monotonic_ += std::chrono::duration_cast<core::Duration>(by).count();
  }
  std::uint64_t sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<core::Duration::rep> monotonic_{
      std::chrono::duration_cast<core::Duration>(std::chrono::hours(1)).count()};
  mutable std::atomic<std::uint64_t> sleeps_{0};
};

}  // namespace brindlepot::test
