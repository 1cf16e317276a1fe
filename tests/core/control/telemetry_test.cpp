#include "core/control/telemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "support/fake_clock.h"

namespace brindlepot::core {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

class TelemetryTest : public ::testing::Test {
 protected:
  std::uint64_t now() const { return static_cast<std::uint64_t>(clock.unix_micros()); }

  test::FakeClock clock;
  Telemetry telemetry{clock};
};

TEST_F(TelemetryTest, EmptySnapshotHasZerosAndNothingElse) {
  EXPECT_EQ(telemetry.snapshot(0), MotionStats{});
}

TEST_F(TelemetryTest, EmptySnapshotStillReportsCoalesced) {
  const MotionStats stats = telemetry.snapshot(7);
  EXPECT_EQ(stats.coalesced, 7u);
  EXPECT_EQ(stats.coalescing_percent, 100.0);  // every offered sample was replaced
}

TEST(TelemetrySummarize, NearestRankPercentiles) {
  struct Case {
    std::vector<std::uint64_t> values;
    double p50_ms;
    double p95_ms;
  };
  std::vector<std::uint64_t> twenty(20);
  std::iota(twenty.begin(), twenty.end(), 1);  // 1..20 µs
  std::shuffle(twenty.begin(), twenty.end(), std::mt19937(7));
  std::vector<std::uint64_t> hundred(100);
  std::iota(hundred.begin(), hundred.end(), 1);
  std::reverse(hundred.begin(), hundred.end());
  const Case cases[] = {
      {{4000}, 4.0, 4.0},
      {{9000, 1000}, 1.0, 9.0},
      {twenty, 0.010, 0.019},
      {hundred, 0.050, 0.095},
      // Compared as unsigned: a value above the signed range is the largest, not negative.
      {{kU64Max, 2000, 1000}, 2.0, static_cast<double>(kU64Max) / 1000.0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> values = c.values;
    const auto summary = Telemetry::summarize(values);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->samples, c.values.size());
    EXPECT_DOUBLE_EQ(summary->p50_ms, c.p50_ms) << "n=" << c.values.size();
    EXPECT_DOUBLE_EQ(summary->p95_ms, c.p95_ms) << "n=" << c.values.size();
  }
  std::vector<std::uint64_t> none;
  EXPECT_FALSE(Telemetry::summarize(none).has_value());
}

// Against a full sort, over sizes up to a full series and value spreads from all-equal to the
// whole unsigned range.
TEST(TelemetrySummarize, MatchesSortedNearestRank) {
  std::mt19937_64 random(11);
  for (const std::uint64_t spread : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{300}, std::uint64_t{40'000},
                                     std::uint64_t{1} << 40, kU64Max}) {
    for (const std::size_t n : {1u, 2u, 3u, 19u, 20u, 21u, 255u, 256u, 257u, 1000u, 4096u}) {
      std::vector<std::uint64_t> values(n);
      std::uniform_int_distribution<std::uint64_t> pick(0, spread);
      for (auto& value : values) value = pick(random);
      const auto summary = Telemetry::summarize(values);
      std::ranges::sort(values);
      const auto at_rank = [&](std::size_t percent) {
        const std::size_t rank = (n * percent + 99) / 100;
        return static_cast<double>(values[std::min(n - 1, rank == 0 ? 0 : rank - 1)]) / 1000.0;
      };
      ASSERT_TRUE(summary.has_value());
      EXPECT_EQ(*summary, (LatencySummary{n, at_rank(50), at_rank(95)})) << "n=" << n << " spread=" << spread;
    }
  }
}

TEST_F(TelemetryTest, QueueDelayFromBothSidesButNotWhenClockSteppedBack) {
  const std::uint64_t t = now() - 1'000'000;
  telemetry.record_motion_sent(t, t + 2000);             // our own queue delay: 2 ms
  telemetry.record_motion_sent(t + 5000, t + 3000);      // sent "before" captured
  telemetry.record_motion_arrival(t, t + 4000, t + 9000);  // the peer's delay: 4 ms
  telemetry.record_motion_arrival(t + 8000, t + 7000, t + 9500);

  const MotionStats stats = telemetry.snapshot(0);
  EXPECT_EQ(stats.sent, 2u);
  EXPECT_EQ(stats.arrived, 2u);
  ASSERT_TRUE(stats.queue_delay.has_value());
  EXPECT_EQ(*stats.queue_delay, (LatencySummary{2, 2.0, 4.0}));
  EXPECT_DOUBLE_EQ(*stats.age.since_send_ms, 1000.0 - 3.0);  // the latest send, even the odd one
  EXPECT_DOUBLE_EQ(*stats.age.since_arrival_ms, 1000.0 - 9.5);
}

TEST_F(TelemetryTest, LatencyNeedsAClockOffset) {
  const std::uint64_t t = now();
  telemetry.record_injection(t - 3000, t);
  EXPECT_FALSE(telemetry.snapshot(0).latency.has_value());
  EXPECT_EQ(telemetry.snapshot(0).injected, 1u);

  telemetry.record_clock_sample(-1000, 400);  // the peer's clock runs 1 ms behind ours
  telemetry.record_injection(t - 3000, t);
  const auto latency = telemetry.snapshot(0).latency;
  ASSERT_TRUE(latency.has_value());
  EXPECT_EQ(*latency, (LatencySummary{1, 2.0, 2.0}));
}

TEST_F(TelemetryTest, LatencyKeptOnlyWithinZeroToFiveSeconds) {
  struct Case {
    const char* name;
    std::uint64_t captured;
    std::uint64_t injected;
    std::int64_t offset;
    std::optional<std::uint64_t> latency_us;
  };
  const std::uint64_t t = now();
  const Case cases[] = {
      {"zero", t, t, 0, 0},
      {"exactly five seconds", t - 5'000'000, t, 0, 5'000'000},
      {"just above five seconds", t - 5'000'001, t, 0, std::nullopt},
      {"negative", t + 1, t, 0, std::nullopt},
      {"peer ahead, offset brings it into range", t + 10'000, t, 12'000, 2000},
      {"peer behind, offset brings it below zero", t - 500, t, -501, std::nullopt},
      {"offset overflows past the top", 0, kU64Max, kI64Max, std::nullopt},
      {"offset at the bottom of the range", 0, t, kI64Min, std::nullopt},
      // Computed in 64 bits this wraps around to +5 µs; the true value is about -2^64.
      {"far-future peer stamp does not wrap into range", t + (std::uint64_t{1} << 63) + 5, t,
       -(kI64Max - 9), std::nullopt},
  };
  for (const Case& c : cases) {
    Telemetry fresh(clock);
    fresh.record_clock_sample(c.offset, 100);
    fresh.record_injection(c.captured, c.injected);
    const auto latency = fresh.snapshot(0).latency;
    if (c.latency_us) {
      ASSERT_TRUE(latency.has_value()) << c.name;
      EXPECT_EQ(latency->samples, 1u) << c.name;
      EXPECT_DOUBLE_EQ(latency->p50_ms, static_cast<double>(*c.latency_us) / 1000.0) << c.name;
    } else {
      EXPECT_FALSE(latency.has_value()) << c.name;
    }
  }
}

TEST_F(TelemetryTest, ClockOffsetFollowsTheQuickestRoundTrip) {
  telemetry.record_clock_sample(5000, 900);
  telemetry.record_clock_sample(-2500, 300);
  telemetry.record_clock_sample(7000, 300);  // equal round trip: the older sample stays
  telemetry.record_clock_sample(9000, 800);
  MotionStats stats = telemetry.snapshot(0);
  EXPECT_EQ(stats.clock_offset_ms, -2.5);
  EXPECT_EQ(stats.clock_rtt_ms, 0.3);

  // Fill the window of 16: the 17th sample pushes out (5000, 900), the 18th (-2500, 300),
  // leaving (7000, 300) as the quickest.
  for (int i = 0; i < 12; ++i) telemetry.record_clock_sample(1, 1000);
  EXPECT_EQ(telemetry.snapshot(0).clock_offset_ms, -2.5);
  telemetry.record_clock_sample(1, 1000);
  EXPECT_EQ(telemetry.snapshot(0).clock_offset_ms, -2.5);
  telemetry.record_clock_sample(1, 1000);
  stats = telemetry.snapshot(0);
  EXPECT_EQ(stats.clock_offset_ms, 7.0);
  EXPECT_EQ(stats.clock_rtt_ms, 0.3);
}

TEST(TelemetryHeartbeat, ClockSampleFromAnAcknowledgement) {
  struct Case {
    const char* name;
    std::uint64_t sent, received, ack_sent, now;
    ClockSample expected;
  };
  constexpr std::uint64_t b = 1'700'000'000'000'000;
  const Case cases[] = {
      {"peer 1 s ahead, 2 ms each way, 1 ms on the peer", b, b + 1'002'000, b + 1'003'000, b + 5000,
       {.rtt_us = 4000, .offset_us = 1'000'000}},
      {"peer behind", b, b - 499'000, b - 498'000, b + 3000, {.rtt_us = 2000, .offset_us = -500'000}},
      {"odd negative spread truncates toward zero", 10, 10, 10, 13, {.rtt_us = 3, .offset_us = -1}},
      {"odd positive spread truncates toward zero", 10, 12, 13, 12, {.rtt_us = 1, .offset_us = 1}},
      {"peer spent longer than the round trip", b, b, b + 9000, b + 1000, {.rtt_us = 0, .offset_us = 4000}},
      {"our clock stepped back", b, b, b, b - 100, {.rtt_us = 0, .offset_us = 50}},
      {"peer stamps at the top are exact, not wrapped", 0, kU64Max, kU64Max, 0,
       {.rtt_us = 0, .offset_us = kI64Max}},
      {"local stamps at the top clamp to the signed minimum", kU64Max, 0, 0, kU64Max,
       {.rtt_us = 0, .offset_us = kI64Min}},
      {"a round trip at the top of the range", 0, 0, 0, kU64Max, {.rtt_us = kU64Max, .offset_us = -kI64Max}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clock_sample_from_heartbeat(c.sent, c.received, c.ack_sent, c.now), c.expected) << c.name;
  }
}

TEST_F(TelemetryTest, WindowKeepsExactlyTheLastTenSeconds) {
  const std::uint64_t t = now();
  telemetry.record_clock_sample(0, 100);
  // Two entries in every series: one exactly 10 s old, one a microsecond older.
  for (const std::uint64_t at : {t - 10'000'001, t - 10'000'000}) {
    telemetry.record_motion_captured(at);
    telemetry.record_motion_sent(at - 100, at);
    telemetry.record_motion_arrival(at - 200, at - 100, at);
    telemetry.record_injection(at - 300, at);
    telemetry.record_injection_duration(at, 50);
  }
  const MotionStats stats = telemetry.snapshot(0);
  const double one_per_ten_seconds = 0.1;
  EXPECT_DOUBLE_EQ(stats.capture_hz, one_per_ten_seconds);
  EXPECT_DOUBLE_EQ(stats.send_hz, one_per_ten_seconds);
  EXPECT_DOUBLE_EQ(stats.arrival_hz, one_per_ten_seconds);
  EXPECT_DOUBLE_EQ(stats.injection_hz, one_per_ten_seconds);
  ASSERT_TRUE(stats.queue_delay && stats.latency && stats.arrival_jitter && stats.injection_interval &&
              stats.injection_duration);
  EXPECT_EQ(stats.queue_delay->samples, 2u);  // one from the send, one from the arrival
  EXPECT_EQ(stats.latency->samples, 1u);
  EXPECT_EQ(stats.arrival_jitter->samples, 1u);
  EXPECT_EQ(stats.injection_interval->samples, 1u);
  EXPECT_EQ(stats.injection_duration->samples, 1u);
  EXPECT_EQ(stats.captured, 2u);  // counters are for the life of the link, not the window

  // A microsecond later the remaining entries fall out too; the ages and counters stay.
  clock.advance(1us);
  const MotionStats later = telemetry.snapshot(0);
  EXPECT_EQ(later.capture_hz, 0.0);
  EXPECT_EQ(later.injection_hz, 0.0);
  EXPECT_FALSE(later.queue_delay || later.latency || later.arrival_jitter || later.injection_interval ||
               later.injection_duration);
  EXPECT_EQ(later.injected, 2u);
  EXPECT_DOUBLE_EQ(*later.age.since_injection_ms, 10'000.001);
  EXPECT_DOUBLE_EQ(*later.age.since_capture_ms, 10'000.001);
}

TEST_F(TelemetryTest, RatesOverTheOldestEntry) {
  const std::uint64_t t = now();
  telemetry.record_motion_captured(t - 1'000'000);
  telemetry.record_motion_captured(t - 500'000);
  telemetry.record_motion_captured(t);
  telemetry.record_motion_sent(t, t);  // everything at the same microsecond as now
  telemetry.record_motion_arrival(0, 0, t + 5000);  // only a stamp ahead of now
  const MotionStats stats = telemetry.snapshot(0);
  EXPECT_DOUBLE_EQ(stats.capture_hz, 3.0);
  EXPECT_EQ(stats.send_hz, 0.0);
  EXPECT_EQ(stats.arrival_hz, 0.0);
  EXPECT_EQ(stats.age.since_arrival_ms, 0.0);  // a stamp ahead of now is no time ago
}

TEST_F(TelemetryTest, CoalescingPercentage) {
  struct Case {
    std::uint64_t sent;
    std::uint64_t coalesced;
    double percent;
  };
  const Case cases[] = {{0, 0, 0.0}, {3, 1, 25.0}, {4, 0, 0.0}, {1, kU64Max, 100.0}};
  for (const Case& c : cases) {
    Telemetry fresh(clock);
    for (std::uint64_t i = 0; i < c.sent; ++i) fresh.record_motion_sent(0, 0);
    EXPECT_DOUBLE_EQ(fresh.snapshot(c.coalesced).coalescing_percent, c.percent)
        << c.sent << " sent, " << c.coalesced << " coalesced";
  }
}

TEST_F(TelemetryTest, JitterAndInjectionIntervalFollowTheirPredecessor) {
  const std::uint64_t t = now() - 100'000;
  // Transits 1000, 4000, -2000 µs (the peer's clock may run ahead): jitters 3 ms, then 6 ms.
  telemetry.record_motion_arrival(t - 2000, t - 1000, t);
  telemetry.record_motion_arrival(t - 2000, t - 3000, t + 1000);
  telemetry.record_motion_arrival(t, t + 4000, t + 2000);
  // Injections 0, +8 ms, then a clock step back of 1 ms counts as an interval of 0.
  telemetry.record_injection(0, t);
  telemetry.record_injection(0, t + 8000);
  telemetry.record_injection(0, t + 7000);

  const MotionStats stats = telemetry.snapshot(0);
  EXPECT_EQ(stats.arrival_jitter, (LatencySummary{2, 3.0, 6.0}));
  EXPECT_EQ(stats.injection_interval, (LatencySummary{2, 0.0, 8.0}));
  EXPECT_DOUBLE_EQ(*stats.age.since_injection_ms, 100.0 - 7.0);  // the latest injection, not the largest
}

TEST_F(TelemetryTest, JitterBetweenExtremeTransitsSaturates) {
  telemetry.record_motion_arrival(0, kU64Max, 0);  // transit -(2^64 - 1)
  telemetry.record_motion_arrival(0, 0, kU64Max);  // transit +(2^64 - 1)
  clock.set_unix_micros(kI64Max);
  std::vector<std::uint64_t> expected = {kU64Max};
  EXPECT_EQ(telemetry.snapshot(0).arrival_jitter, Telemetry::summarize(expected));
}

TEST_F(TelemetryTest, SeriesKeepTheNewest4096Entries) {
  const std::uint64_t t = now();
  // Half a series of large values first: they must be the ones that go.
  for (std::uint64_t i = 0; i < Telemetry::kSeriesCap / 2; ++i) telemetry.record_injection_duration(t, 1'000'000);
  for (std::uint64_t v = 1; v <= Telemetry::kSeriesCap; ++v) telemetry.record_injection_duration(t, v);
  const auto summary = telemetry.snapshot(0).injection_duration;
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->samples, Telemetry::kSeriesCap);
  EXPECT_DOUBLE_EQ(summary->p50_ms, 2.048);
  EXPECT_DOUBLE_EQ(summary->p95_ms, 3.892);  // ceil(4096 * 0.95) = 3892
}

TEST_F(TelemetryTest, ResetKeepsOnlyTheCounters) {
  const std::uint64_t t = now();
  telemetry.record_clock_sample(0, 100);
  telemetry.record_motion_captured(t);
  telemetry.record_motion_sent(t, t);
  telemetry.record_motion_arrival(t, t, t);
  telemetry.record_injection(t, t);
  telemetry.record_injection_duration(t, 10);
  telemetry.record_stale();

  telemetry.reset();
  MotionStats expected;
  expected.captured = expected.sent = expected.arrived = expected.injected = expected.stale_events = 1;
  clock.advance(1ms);
  EXPECT_EQ(telemetry.snapshot(0), expected);

  // The previous transit and injection are gone too: the first of each after a reset has no
  // predecessor, and without a fresh clock sample no latency is recorded.
  telemetry.record_motion_arrival(t, t, t + 1000);
  telemetry.record_injection(t, t + 1000);
  const MotionStats after = telemetry.snapshot(0);
  EXPECT_FALSE(after.arrival_jitter || after.injection_interval || after.latency);
  EXPECT_EQ(after.arrived, 2u);
}

TEST_F(TelemetryTest, WritersOnSeveralThreadsLoseNothing) {
  constexpr int kPerThread = 5000;
  const std::uint64_t t = now();
  {
    std::vector<std::jthread> threads;
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) telemetry.record_motion_sent(t, t);
    });
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) telemetry.record_motion_arrival(t, t, t);
    });
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        telemetry.record_injection(t, t);
        telemetry.record_injection_duration(t, 1);
      }
    });
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        telemetry.record_motion_captured(t);
        telemetry.record_stale();
        if (i % 100 == 0) (void)telemetry.snapshot(0);
      }
    });
  }
  const MotionStats stats = telemetry.snapshot(0);
  for (const std::uint64_t count : {stats.captured, stats.sent, stats.arrived, stats.injected, stats.stale_events}) {
    EXPECT_EQ(count, static_cast<std::uint64_t>(kPerThread));
  }
  EXPECT_EQ(stats.injection_duration->samples, Telemetry::kSeriesCap);
}

}  // namespace
}  // namespace brindlepot::core
