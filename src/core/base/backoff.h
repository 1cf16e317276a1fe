#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

namespace brindlepot::core {

// What a back-off is built from. Named fields, because its users list these in different orders.
struct BackoffSettings {
  std::chrono::nanoseconds initial_delay{0};
  std::chrono::nanoseconds max_delay{0};
  double multiplier = 2.0;
  // The largest fraction by which a wait is shortened; used clamped to [0, 1].
  double jitter = 0.0;
  // When present, the number of waits handed out before the back-off is exhausted.
  std::optional<std::uint32_t> max_attempts;
};

// Growing, capped, randomly shortened waits between connection attempts. Owns no clock and no
// random source: the caller passes the random draw in, so tests fix it.
class Backoff {
 public:
  explicit Backoff(const BackoffSettings& settings) : settings_(settings) {}

  // The next wait for a draw `r` meant to be uniform in [0, 1), or none once `max_attempts`
  // waits were handed out. The wait is min(initial × multiplier^attempt, max) shortened by at
  // most the jitter fraction: r = 0 shortens by the full fraction, r ≥ 1 not at all. Advances
  // `attempt` (saturating). A draw or jitter that is not a number gives the capped wait; a wait
  // beyond the largest duration gives the largest duration.
  std::optional<std::chrono::nanoseconds> next_delay(double r);

  // The same with a draw taken from `generator`.
  template <std::uniform_random_bit_generator Generator>
  std::optional<std::chrono::nanoseconds> next_delay_from(Generator& generator) {
    return next_delay(std::generate_canonical<double, 53>(generator));
  }

  void reset() { attempt_ = 0; }
  // Waits handed out since construction or the last reset.
  std::uint32_t attempt() const { return attempt_; }
  const BackoffSettings& settings() const { return settings_; }

 private:
  BackoffSettings settings_;
  std::uint32_t attempt_ = 0;
};

}  // namespace brindlepot::core
