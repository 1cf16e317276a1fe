#include "core/base/backoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace brindlepot::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

BackoffSettings link_settings() {
  return {.initial_delay = 500ms, .max_delay = 30s, .multiplier = 2.0, .jitter = 0.2, .max_attempts = std::nullopt};
}

TEST(Backoff, DefaultSettingsGrowDoubleAndCapWithFixedDraw) {
  Backoff backoff(link_settings());
  std::vector<milliseconds> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(std::chrono::duration_cast<milliseconds>(*backoff.next_delay(0.5)));
  const std::vector<milliseconds> expected{450ms, 900ms, 1800ms, 3600ms, 7200ms, 14400ms, 27000ms, 27000ms, 27000ms};
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(backoff.attempt(), 9u);
}

TEST(Backoff, FirstWaitFollowsTheDrawAndJitter) {
  struct Case {
    double jitter;
    double r;
    nanoseconds expected;
  };
  const Case cases[] = {
      {0.2, 0.0, 400ms},   // the full jitter fraction
      {0.2, 1.0, 500ms},   // r = 1 gives the capped wait
      {0.2, 7.0, 500ms},   // as does anything above
      {0.2, -3.0, 400ms},  // below 0 counts as 0
      {1.5, 0.0, 0ms},     // jitter above 1 counts as 1
      {1.5, 0.25, 125ms},
      {-0.5, 0.0, 500ms},  // jitter below 0: no shortening
      {0.2, std::nan(""), 500ms},
      {std::nan(""), 0.3, 500ms},
  };
  for (const Case& c : cases) {
    BackoffSettings settings = link_settings();
    settings.jitter = c.jitter;
    Backoff backoff(settings);
    EXPECT_EQ(backoff.next_delay(c.r), c.expected) << "jitter " << c.jitter << " r " << c.r;
    EXPECT_EQ(backoff.attempt(), 1u);
  }
}

TEST(Backoff, InitialAboveMaximumGivesMaximumFromTheStart) {
  Backoff backoff({.initial_delay = 60s, .max_delay = 10s, .multiplier = 2.0, .jitter = 0.2, .max_attempts = {}});
  EXPECT_EQ(backoff.next_delay(0.0), 8s);
  EXPECT_EQ(backoff.next_delay(1.0), 10s);
}

TEST(Backoff, AttemptLimitExhaustsWithoutCounting) {
  BackoffSettings settings = link_settings();
  settings.max_attempts = 3;
  Backoff backoff(settings);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(backoff.next_delay(0.5));
  EXPECT_FALSE(backoff.next_delay(0.5));
  EXPECT_FALSE(backoff.next_delay(0.5));
  EXPECT_EQ(backoff.attempt(), 3u);

  settings.max_attempts = 0;
  Backoff none(settings);
  EXPECT_FALSE(none.next_delay(0.5));
  EXPECT_EQ(none.attempt(), 0u);
}

TEST(Backoff, ResetStartsOver) {
  Backoff backoff(link_settings());
  for (int i = 0; i < 5; ++i) backoff.next_delay(1.0);
  backoff.reset();
  EXPECT_EQ(backoff.attempt(), 0u);
  EXPECT_EQ(backoff.next_delay(1.0), 500ms);
}

TEST(Backoff, PowerOverflowStillGivesTheCappedWait) {
  Backoff backoff(link_settings());
  for (int i = 0; i < 2000; ++i) backoff.next_delay(1.0);
  EXPECT_EQ(backoff.next_delay(1.0), 30s) << "2^2000 overflows to infinity and is capped";
  EXPECT_EQ(backoff.next_delay(0.0), 24s);
}

TEST(Backoff, ZeroInitialDelayWithOverflowingPowerGivesMaximum) {
  Backoff backoff({.initial_delay = 0ms, .max_delay = 2s, .multiplier = 2.0, .jitter = 0.0, .max_attempts = {}});
  EXPECT_EQ(backoff.next_delay(0.5), 0ms);
  for (int i = 0; i < 1100; ++i) backoff.next_delay(0.5);
  EXPECT_EQ(backoff.next_delay(0.5), 2s) << "0 × infinity is not a number";
}

TEST(Backoff, HugeMaximumSaturatesInsteadOfOverflowing) {
  Backoff backoff({.initial_delay = nanoseconds::max(),
                   .max_delay = nanoseconds::max(),
                   .multiplier = 1e10,
                   .jitter = 0.0,
                   .max_attempts = {}});
  backoff.next_delay(1.0);
  EXPECT_EQ(backoff.next_delay(1.0), nanoseconds::max());
}

TEST(Backoff, NegativeMultiplierNeverGivesNegativeWait) {
  Backoff backoff({.initial_delay = 1s, .max_delay = 10s, .multiplier = -2.0, .jitter = 0.0, .max_attempts = {}});
  EXPECT_EQ(backoff.next_delay(1.0), 1s);
  EXPECT_EQ(backoff.next_delay(1.0), 0s);
}

TEST(Backoff, DrawFromGeneratorStaysWithinTheJitterBand) {
  Backoff backoff(link_settings());
  std::mt19937_64 generator(7);
  for (int i = 0; i < 50; ++i) {
    const nanoseconds capped = std::min<nanoseconds>(500ms * (std::int64_t{1} << std::min(i, 20)), 30s);
    const nanoseconds wait = *backoff.next_delay_from(generator);
    EXPECT_GT(wait, capped * 8 / 10) << i;
    EXPECT_LE(wait, capped) << i;
  }
}

}  // namespace
}  // namespace brindlepot::core
