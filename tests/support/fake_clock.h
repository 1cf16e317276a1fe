#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/base/clock.h"

namespace brindlepot::test {

// A clock that moves only when told to. sleep_for advances it, so code that sleeps runs instantly.
class FakeClock final : public core::Clock {
 public:
  explicit FakeClock(std::int64_t unix_us = 1'700'000'000'000'000) : unix_us_(unix_us) {}

  core::Instant now() const override { return core::Instant(core::Duration(monotonic_.load())); }
  std::int64_t unix_micros() const override { return unix_us_.load(); }
  void sleep_for(core::Duration duration) const override { advance(duration); }

  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> by) const {
    const auto step = std::chrono::duration_cast<core::Duration>(by);
    monotonic_ += step.count();
    unix_us_ += std::chrono::duration_cast<std::chrono::microseconds>(step).count();
  }
  void set_unix_micros(std::int64_t unix_us) { unix_us_ = unix_us; }

 private:
  // Starts well past zero so "now - interval" never underflows the epoch of the steady clock.
  mutable std::atomic<core::Duration::rep> monotonic_{std::chrono::duration_cast<core::Duration>(std::chrono::hours(1)).count()};
  mutable std::atomic<std::int64_t> unix_us_;
};

}  // namespace brindlepot::test
