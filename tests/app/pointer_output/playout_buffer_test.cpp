#include "app/pointer_output/playout_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace brindlepot::app {
namespace {

constexpr std::uint64_t kT0 = 1'000'000'000;
constexpr std::uint64_t kTick = 8333;

core::msg::MouseMotion sample(std::uint64_t sequence, std::uint64_t captured_at_us, double dx, double dy = 0.0) {
  return core::msg::MouseMotion{1, sequence, captured_at_us, 0, dx, dy};
}

// One point at kT0, then as many ticks as it takes to starve twice: the delay grows to 14999 µs.
PlayoutBuffer starved_once() {
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 0.0));
  for (int i = 0; i < 4; ++i) buffer.sample(kTick);
  return buffer;
}

TEST(PlayoutBuffer, EmptyBufferHasNoTarget) {
  PlayoutBuffer buffer;
  EXPECT_FALSE(buffer.sample(kTick));
  EXPECT_FALSE(buffer.position_us());
  EXPECT_EQ(buffer.ticks_since_push(), 0U);
}

TEST(PlayoutBuffer, FirstPushAnchorsBehindTheSampleAndTheNextTickHoldsThere) {
  PlayoutBuffer buffer;
  buffer.push(sample(5, kT0, 12.0, -3.0));
  ASSERT_EQ(buffer.position_us(), kT0 - 8333);

  const auto target = buffer.sample(kTick);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->position_us, kT0 - 8333);
  EXPECT_EQ(target->sequence, 5U);
  EXPECT_EQ(target->target_dx, 12.0);
  EXPECT_EQ(target->target_dy, -3.0);
  EXPECT_EQ(buffer.effective_delay_us(), 8333U);
}

TEST(PlayoutBuffer, SamplesThatAreNotNewerOrNotFiniteChangeNothing) {
  struct Case {
    const char* name;
    core::msg::MouseMotion late;
  };
  const std::vector<Case> cases{
      {"same capture time", sample(9, kT0 + 4000, 5.0)},
      {"earlier capture time", sample(9, kT0 + 3999, 5.0)},
      {"same sequence", sample(2, kT0 + 6000, 5.0)},
      {"smaller sequence", sample(1, kT0 + 6000, 5.0)},
      {"not-a-number target", sample(9, kT0 + 6000, std::numeric_limits<double>::quiet_NaN())},
      {"infinite target", sample(9, kT0 + 6000, 0.0, std::numeric_limits<double>::infinity())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutBuffer buffer;
    buffer.push(sample(1, kT0, 0.0));
    buffer.push(sample(2, kT0 + 4000, 4.0));
    buffer.sample(kTick);
    const auto points = buffer.points();
    const auto speeds = buffer.speeds();
    ASSERT_EQ(buffer.ticks_since_push(), 1U);

    buffer.push(c.late);
    EXPECT_EQ(buffer.points(), points);
    EXPECT_EQ(buffer.speeds(), speeds);
    EXPECT_EQ(buffer.ticks_since_push(), 1U);
  }
}

TEST(PlayoutBuffer, SinglePointStarvesIntoUnderrunsThatGrowTheDelayToItsCap) {
  // Position relative to the point, starved ticks, desired delay and underruns after each tick.
  struct Row {
    std::int64_t position;
    std::uint32_t starved;
    std::uint64_t desired;
    std::uint64_t underruns;
  };
  const std::vector<Row> rows{
      {-8333, 0, 8333, 0},  // fresh: holds the anchor
      {-1250, 0, 8333, 0},  // goal is 7083 µs behind: slews back by 15 %
      {0, 1, 8333, 0},      // reaches the point: starved once, not yet an underrun
      {0, 2, 14999, 1},     // second starved tick: ⌊8333 × 1.8⌋
      {0, 3, 24000, 2},     // ⌊14999 × 1.8⌋ = 26998, capped
      {0, 4, 24000, 3},
  };
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 7.0));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto target = buffer.sample(kTick);
    ASSERT_TRUE(target);
    EXPECT_EQ(static_cast<std::int64_t>(target->position_us - kT0), rows[i].position);
    EXPECT_EQ(target->target_dx, 7.0);
    EXPECT_EQ(buffer.starved_ticks(), rows[i].starved);
    EXPECT_EQ(buffer.desired_delay_us(), rows[i].desired);
    EXPECT_EQ(buffer.underruns(), rows[i].underruns);
  }
}

TEST(PlayoutBuffer, StarvingLongAfterTheLastPushIsNoUnderrun) {
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 0.0));
  for (int i = 0; i < 40; ++i) buffer.sample(kTick);
  // Ticks 4 to 24 after the push were underruns; from the 25th on the peer has simply stopped.
  EXPECT_EQ(buffer.underruns(), 21U);
  EXPECT_EQ(buffer.starved_ticks(), 38U);
  EXPECT_EQ(buffer.position_us(), kT0);

  buffer.push(sample(2, kT0 + 1000, 1.0));
  buffer.sample(kTick);
  EXPECT_EQ(buffer.underruns(), 22U) << "a push reopens the window";
}

TEST(PlayoutBuffer, DelayShrinksByTwelveMillisecondsPerSecondWhileDataIsAhead) {
  struct Case {
    std::uint64_t elapsed_us;
    std::uint64_t desired;
  };
  const std::vector<Case> cases{
      {0, 23999},        // at least 1 µs a tick
      {83, 23999},       // 0.996 µs rounds up to the minimum
      {84, 23999},       // 1.008 µs floors to 1
      {8333, 23901},     // 99.996 µs floors to 99
      {100'000, 22800},  // 1200 µs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed_us);
    PlayoutBuffer buffer;
    buffer.push(sample(1, kT0, 0.0));
    for (int i = 0; i < 5; ++i) buffer.sample(kTick);
    ASSERT_EQ(buffer.desired_delay_us(), 24000U);
    buffer.push(sample(2, kT0 + 100'000, 10.0));

    const auto target = buffer.sample(c.elapsed_us);
    ASSERT_TRUE(target);
    EXPECT_LT(target->position_us, kT0 + 100'000);
    EXPECT_EQ(buffer.starved_ticks(), 0U);
    EXPECT_EQ(buffer.desired_delay_us(), c.desired);
  }
}

TEST(PlayoutBuffer, DelayNeverShrinksBelowOneTick) {
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 0.0));
  buffer.push(sample(2, kT0 + 100'000, 10.0));
  buffer.sample(1'000'000);
  EXPECT_EQ(buffer.desired_delay_us(), 8333U);
}

TEST(PlayoutBuffer, PositionFollowsItsGoalAtRealTimePlusOrMinusFifteenPercent) {
  // The anchor sits at kT0 - 8333; one tick of 8333 µs advances it to kT0 before slewing (1250 µs).
  struct Case {
    const char* name;
    std::uint64_t newest;  // capture time of the second point; the goal is 8333 µs behind it
    std::uint64_t position;
  };
  const std::vector<Case> cases{
      {"on the goal", kT0 + 8333, kT0},
      {"1000 µs behind the goal is inside the dead band", kT0 + 9333, kT0},
      {"1001 µs behind speeds up to the goal", kT0 + 9334, kT0 + 1001},
      {"far behind speeds up by 15 %", kT0 + 13'333, kT0 + 1250},
      {"1000 µs ahead is inside the dead band", kT0 + 7333, kT0},
      {"1001 µs ahead slows down to the goal", kT0 + 7332, kT0 - 1001},
      {"far ahead slows down by 15 %", kT0 + 3333, kT0 - 1250},
      {"never more than 24 ms behind the newest point", kT0 + 200'000, kT0 + 200'000 - 24'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutBuffer buffer;
    buffer.push(sample(1, kT0, 0.0));
    buffer.sample(0);  // the held tick after the anchor
    ASSERT_EQ(buffer.position_us(), kT0 - 8333);
    buffer.push(sample(2, c.newest, 10.0));

    const auto target = buffer.sample(kTick);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->position_us, c.position);
    EXPECT_EQ(buffer.effective_delay_us(), c.newest - c.position);
    EXPECT_EQ(buffer.resyncs(), 0U);
  }
}

TEST(PlayoutBuffer, SampleFarAheadOfThePositionResyncs) {
  struct Case {
    std::uint64_t gap_us;
    bool resync;
  };
  for (const Case c : {Case{250'000, false}, Case{250'001, true}}) {
    SCOPED_TRACE(c.gap_us);
    PlayoutBuffer buffer = starved_once();
    ASSERT_EQ(buffer.position_us(), kT0);
    ASSERT_EQ(buffer.desired_delay_us(), 14999U);
    buffer.push(sample(2, kT0 + 1000, 1.0));
    ASSERT_EQ(buffer.speeds().size(), 1U);

    const std::uint64_t t = kT0 + c.gap_us;
    buffer.push(sample(3, t, 2.0));
    if (c.resync) {
      EXPECT_EQ(buffer.resyncs(), 1U);
      EXPECT_EQ(buffer.desired_delay_us(), 8333U);
      EXPECT_TRUE(buffer.speeds().empty());
      EXPECT_EQ(buffer.position_us(), t - 8333);
      EXPECT_EQ(buffer.points(), (std::vector<PlayoutPoint>{{t, 3, 2.0, 0.0}}));
      // The tick after a resync holds the new anchor.
      EXPECT_EQ(buffer.sample(kTick)->position_us, t - 8333);
    } else {
      EXPECT_EQ(buffer.resyncs(), 0U);
      EXPECT_EQ(buffer.desired_delay_us(), 14999U);
      EXPECT_EQ(buffer.position_us(), kT0);
      EXPECT_EQ(buffer.points().size(), 3U);
    }
  }
}

TEST(PlayoutBuffer, InterpolatesBetweenTheTwoPointsAroundThePosition) {
  // Points at kT0 (0), kT0 + 8333 (10) and kT0 + 16666 (30); the anchor is at kT0 - 8333 and the
  // elapsed times keep the position within the dead band of its goal, kT0 + 8333.
  struct Case {
    std::uint64_t elapsed_us;
    std::uint64_t position;
    std::uint64_t base_sequence;
    double target_dx;
  };
  const std::vector<Case> cases{
      {16'000, kT0 + 7667, 1, 10.0 * 7667 / 8333},
      {16'666, kT0 + 8333, 2, 10.0},  // exactly on a point with a later one: that point, frac 0
      {17'000, kT0 + 8667, 2, 10.0 + 20.0 * 334 / 8333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed_us);
    PlayoutBuffer buffer;
    buffer.push(sample(1, kT0, 0.0));
    buffer.sample(0);
    buffer.push(sample(2, kT0 + 8333, 10.0));
    buffer.push(sample(3, kT0 + 16'666, 30.0));

    const auto target = buffer.sample(c.elapsed_us);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->position_us, c.position);
    EXPECT_EQ(target->sequence, c.base_sequence);
    EXPECT_DOUBLE_EQ(target->target_dx, c.target_dx);
    EXPECT_EQ(buffer.points().front().sequence, c.base_sequence) << "points before the base are dropped";
  }
}

TEST(PlayoutBuffer, StepLimitFollowsTheFastestOfTheLastEightSegments) {
  struct Case {
    const char* name;
    std::vector<double> targets;  // one point every 10 ms
    std::uint64_t elapsed_us;
    double max_step;
  };
  const std::vector<Case> cases{
      {"no segment yet: 3000 units per second", {0.0}, 8333, 24.999},
      {"slow segments keep the floor", {0.0, 5.0, 10.0}, 8333, 24.999},    // 500 u/s × 2.5 < 3000
      {"2.5 times the fastest segment", {0.0, 20.0, 25.0}, 8333, 41.665},  // 2000 u/s
      {"scales with the elapsed time", {0.0, 20.0, 25.0}, 16'666, 83.33},
      {"the ninth segment back is forgotten", {0.0, 100.0, 101, 102, 103, 104, 105, 106, 107, 108}, 8333, 24.999},
      {"the eighth segment back still counts", {0.0, 1.0, 101, 102, 103, 104, 105, 106, 107}, 8333, 208.325},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutBuffer buffer;
    for (std::size_t i = 0; i < c.targets.size(); ++i) buffer.push(sample(i + 1, kT0 + i * 10'000, c.targets[i]));
    EXPECT_LE(buffer.speeds().size(), 8U);
    const auto target = buffer.sample(c.elapsed_us);
    ASSERT_TRUE(target);
    EXPECT_DOUBLE_EQ(target->max_step, c.max_step);
  }
}

TEST(PlayoutBuffer, KeepsTheNewest256Points) {
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 0.0));
  for (std::uint64_t i = 2; i <= 300; ++i) buffer.push(sample(i, kT0 + i * 100, static_cast<double>(i)));
  const auto points = buffer.points();
  ASSERT_EQ(points.size(), 256U);
  EXPECT_EQ(points.front().sequence, 45U);
  EXPECT_EQ(points.back().sequence, 300U);
}

TEST(PlayoutBuffer, AnchorAtAButtonSampleDropsOlderPointsAndNeverGoesBack) {
  PlayoutBuffer buffer;
  buffer.push(sample(1, kT0, 0.0));
  buffer.sample(0);
  for (std::uint64_t i = 2; i <= 5; ++i) buffer.push(sample(i, kT0 + (i - 1) * 8333, static_cast<double>(i * 10)));
  const std::uint64_t speeds = buffer.speeds().size();
  const std::uint64_t desired = buffer.desired_delay_us();

  // The button's own sample (sequence 3) was captured just after point 3.
  const core::msg::MouseMotion button = sample(3, kT0 + 2 * 8333 + 100, 33.0);
  buffer.anchor_at(button);
  EXPECT_EQ(buffer.points(), (std::vector<PlayoutPoint>{{button.captured_at_us, 3, 33.0, 0.0},
                                                        {kT0 + 3 * 8333, 4, 40.0, 0.0},
                                                        {kT0 + 4 * 8333, 5, 50.0, 0.0}}));
  EXPECT_EQ(buffer.position_us(), button.captured_at_us);
  EXPECT_EQ(buffer.effective_delay_us(), 0U);
  EXPECT_EQ(buffer.speeds().size(), speeds);
  EXPECT_EQ(buffer.desired_delay_us(), desired);

  // The held tick stays at the button's position, later ticks go forward from it.
  EXPECT_EQ(buffer.sample(kTick)->target_dx, 33.0);
  const auto next = buffer.sample(kTick);
  ASSERT_TRUE(next);
  EXPECT_GE(next->target_dx, 33.0);

  PlayoutBuffer later;
  later.push(sample(1, kT0, 0.0));
  later.push(sample(2, kT0 + 8333, 10.0));
  later.push(sample(6, kT0 + 16'666, 20.0));
  later.anchor_at(core::msg::MouseMotion{1, 5, kT0 + 20'000, 0, 25.0, 0.0});
  EXPECT_EQ(later.points(), (std::vector<PlayoutPoint>{{kT0 + 20'000, 5, 25.0, 0.0}}))
      << "a point with a larger sequence but an earlier capture time is dropped";
}

TEST(PlayoutBuffer, ResetEmptiesTheBufferButKeepsTheCounters) {
  PlayoutBuffer buffer = starved_once();
  buffer.push(sample(2, kT0 + 500'000, 1.0));
  ASSERT_EQ(buffer.resyncs(), 1U);
  const std::uint64_t underruns = buffer.underruns();

  buffer.reset();
  EXPECT_TRUE(buffer.points().empty());
  EXPECT_TRUE(buffer.speeds().empty());
  EXPECT_FALSE(buffer.position_us());
  EXPECT_EQ(buffer.desired_delay_us(), 8333U);
  EXPECT_EQ(buffer.effective_delay_us(), 0U);
  EXPECT_EQ(buffer.underruns(), underruns);
  EXPECT_EQ(buffer.resyncs(), 1U);

  // The first push after a reset anchors one tick behind again.
  buffer.push(sample(1, kT0, 0.0));
  EXPECT_EQ(buffer.position_us(), kT0 - 8333);
}

}  // namespace
}  // namespace brindlepot::app
