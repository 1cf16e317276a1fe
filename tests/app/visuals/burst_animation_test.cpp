#include "app/visuals/burst_animation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mock/recording_overlays.h"
#include "support/fake_clock.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using platform::CrossingRibbon;
using platform::OverlayFrame;

TEST(BurstParticles, FollowTheGoldenRatioTable) {
  const auto particles = burst_particles();
  EXPECT_DOUBLE_EQ(particles[0].angle_fraction, 0.0);
  EXPECT_DOUBLE_EQ(particles[0].reach, 0.1 + 0.9 * 0.37);
  EXPECT_FLOAT_EQ(particles[0].weight, 0.3F + 0.7F * static_cast<float>(0.63 * 0.63));
  // i = 5: 5 × 0.618… = 3.0901699…, 5 × 0.414… + 0.37 = 2.44106781185.
  EXPECT_NEAR(particles[5].angle_fraction, 0.09016994375, 1e-12);
  EXPECT_NEAR(particles[5].reach, 0.1 + 0.9 * 0.44106781185, 1e-12);
  for (const BurstParticle& p : particles) {
    EXPECT_GE(p.angle_fraction, 0.0);
    EXPECT_LT(p.angle_fraction, 1.0);
    EXPECT_GE(p.reach, 0.1);
    EXPECT_LE(p.reach, 1.0);
    EXPECT_GE(p.weight, 0.3F);
    EXPECT_LE(p.weight, 1.0F);
  }
  EXPECT_EQ(burst_particles(), particles);
}

TEST(BurstRingPoints, FirstFrameIsFullWidthDotsAtTheEntryPoint) {
  const auto particles = burst_particles();
  const auto segments = burst_ring_points(particles, 100.5, -20.0, 0);
  ASSERT_EQ(segments.size(), kBurstParticleCount);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(segments[i].x0, 100.5);
    EXPECT_EQ(segments[i].x1, 100.5);
    EXPECT_EQ(segments[i].y0, -20.0);
    EXPECT_EQ(segments[i].y1, -20.0);
    EXPECT_FLOAT_EQ(segments[i].width, 2.1F * particles[i].weight);
    EXPECT_EQ(segments[i].alpha, 1.0F);
  }
}

TEST(BurstRingPoints, TailsWaitAtTheCentreForTheTrailThenFollow) {
  const auto particles = burst_particles();
  const auto before = burst_ring_points(particles, 50.0, 60.0, kBurstTrailUs - 1);
  const auto after = burst_ring_points(particles, 50.0, 60.0, kBurstTrailUs + 8'000);
  for (std::size_t i = 0; i < kBurstParticleCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(before[i].x1, 50.0);
    EXPECT_EQ(before[i].y1, 60.0);
    EXPECT_GT(std::hypot(before[i].x0 - 50.0, before[i].y0 - 60.0), 0.0);
    EXPECT_GT(std::hypot(after[i].x1 - 50.0, after[i].y1 - 60.0), 0.0);
  }
}

TEST(BurstRingPoints, HeadsReachTheirRadiusAndFadeOutByTheEnd) {
  const auto particles = burst_particles();
  const auto last = burst_ring_points(particles, 0.0, 0.0, kBurstDurationUs - 1);
  for (std::size_t i = 0; i < kBurstParticleCount; ++i) {
    SCOPED_TRACE(i);
    const double theta = particles[i].angle_fraction * 2.0 * 3.14159265358979323846;
    EXPECT_NEAR(last[i].x0, std::cos(theta) * 34.0 * particles[i].reach, 1e-9);
    EXPECT_NEAR(last[i].y0, std::sin(theta) * 34.0 * particles[i].reach, 1e-9);
    // (1 - p)^1.6 with p one microsecond short of 1.
    EXPECT_NEAR(last[i].alpha, std::pow(1.0 / 240'000.0, 1.6), 1e-12);
    EXPECT_FLOAT_EQ(last[i].width, 0.55F * 2.1F * particles[i].weight);
  }
}

TEST(BurstDemo, AnyValueButZeroTurnsItOn) {
  struct Case {
    const char* value;
    bool on;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"0", false}, Case{"", true}, Case{"1", true}, Case{"00", true},
                        Case{" 0", true}, Case{"false", true}}) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(burst_demo_requested(c.value), c.on);
  }
}

// Drives a BurstAnimator the way velnor-crossing does, on a fake clock: each pass either wakes at
// the animator's deadline or is woken at once by a trigger.
class BurstTimeline : public ::testing::Test {
 protected:
  struct Drawn {
    std::chrono::microseconds at;  // since the animator started
    CrossingRibbon ribbon;
  };

  BurstAnimator make(bool demo = false) {
    started_ = clock_.now();
    return BurstAnimator(
        overlay_,
        [this](const CrossingRibbon& ribbon) -> std::optional<OverlayFrame> {
          drawn_.push_back({since_start(), ribbon});
          if (render_nothing_) return std::nullopt;
          // Tag the frame with the stroke's tail, which sits at the centre early in a burst.
          return OverlayFrame{{1, 2, 3, 4},
                              static_cast<std::int32_t>(ribbon.segments.front().x1),
                              static_cast<std::int32_t>(ribbon.segments.front().y1),
                              1,
                              1};
        },
        started_, demo);
  }

  std::chrono::microseconds since_start() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - started_);
  }

  // A pass in which nothing was triggered: the wait runs to its deadline. False when the thread
  // would sleep until triggered.
  bool idle_pass(BurstAnimator& animator) {
    const auto deadline = animator.wait_deadline(clock_.now());
    if (!deadline) return false;
    if (*deadline > clock_.now()) clock_.advance(*deadline - clock_.now());
    animator.advance(clock_.now(), std::nullopt);
    return true;
  }

  void run_idle_until_asleep(BurstAnimator& animator) {
    for (int guard = 0; guard < 1000 && idle_pass(animator); ++guard) {
    }
  }

  // Lets a burst in progress play out; in demonstration mode the thread never sleeps for good.
  void play_out(BurstAnimator& animator) {
    for (int guard = 0; guard < 1000 && animator.animating(); ++guard) idle_pass(animator);
  }

  std::vector<platform::OverlayCall> calls() const { return overlay_->calls(); }

  test::FakeClock clock_;
  core::Instant started_;
  std::shared_ptr<platform::RecordingCrossingOverlay> overlay_ = std::make_shared<platform::RecordingCrossingOverlay>();
  std::vector<Drawn> drawn_;
  bool render_nothing_ = false;
};

TEST_F(BurstTimeline, OneTriggerPlaysThirtyFramesThenHidesAndSleeps) {
  BurstAnimator animator = make();
  EXPECT_FALSE(animator.wait_deadline(clock_.now()).has_value());
  clock_.advance(3s);
  animator.advance(clock_.now(), BurstTrigger{640.0, 360.0});
  EXPECT_TRUE(animator.animating());
  ASSERT_EQ(animator.wait_deadline(clock_.now()), clock_.now() + 8ms);

  run_idle_until_asleep(animator);

  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 31U);
  for (std::size_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(recorded[i].is_hide());
    EXPECT_EQ(drawn_[i].at, 3s + i * 8ms);
    EXPECT_EQ(drawn_[i].ribbon.colour, kBurstColour);
  }
  EXPECT_EQ(recorded[0].frame->x, 640);
  EXPECT_EQ(recorded[0].frame->y, 360);
  EXPECT_EQ(drawn_[0].ribbon.segments.front().alpha, 1.0F);
  EXPECT_TRUE(recorded[30].is_hide());
  EXPECT_FALSE(animator.animating());
  EXPECT_FALSE(animator.visible());
  EXPECT_FALSE(animator.wait_deadline(clock_.now()).has_value());
}

TEST_F(BurstTimeline, LastFrameJustBeforeTwoHundredFortyMillisecondsThenHide) {
  BurstAnimator animator = make();
  animator.advance(clock_.now(), BurstTrigger{10.0, 10.0});
  clock_.advance(239'999us);
  animator.advance(clock_.now(), std::nullopt);
  ASSERT_EQ(calls().size(), 2U);
  EXPECT_FALSE(calls()[1].is_hide());
  EXPECT_TRUE(animator.animating());

  clock_.advance(1us);
  animator.advance(clock_.now(), std::nullopt);
  ASSERT_EQ(calls().size(), 3U);
  EXPECT_TRUE(calls()[2].is_hide());
  EXPECT_FALSE(animator.animating());
}

TEST_F(BurstTimeline, NewestTriggerRestartsTheBurstWithoutHidingInBetween) {
  BurstAnimator animator = make();
  animator.advance(clock_.now(), BurstTrigger{100.0, 100.0});
  while (since_start() + 8ms <= 100ms) idle_pass(animator);
  clock_.advance(100ms - since_start());
  animator.advance(clock_.now(), BurstTrigger{900.0, 50.0});

  const Drawn& restart = drawn_.back();
  EXPECT_EQ(restart.at, 100ms);
  EXPECT_EQ(restart.ribbon.segments.front().x0, 900.0);
  EXPECT_EQ(restart.ribbon.segments.front().y0, 50.0);
  EXPECT_EQ(restart.ribbon.segments.front().alpha, 1.0F);

  run_idle_until_asleep(animator);
  const auto recorded = calls();
  ASSERT_TRUE(recorded.back().is_hide());
  EXPECT_EQ(overlay_->hides(), 1U);
  // The new burst runs its full 240 ms from the restart.
  EXPECT_EQ(drawn_.back().at, 100ms + 29 * 8ms);
}

TEST_F(BurstTimeline, NothingToDrawHidesOnlyWhatIsShown) {
  BurstAnimator animator = make();
  animator.advance(clock_.now(), BurstTrigger{5.0, 5.0});
  EXPECT_TRUE(animator.visible());
  render_nothing_ = true;
  idle_pass(animator);
  idle_pass(animator);
  EXPECT_FALSE(animator.visible());
  EXPECT_TRUE(animator.animating());
  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 2U);
  EXPECT_TRUE(recorded[1].is_hide());

  run_idle_until_asleep(animator);
  EXPECT_EQ(calls().size(), 2U);
}

TEST_F(BurstTimeline, FinishHidesAVisibleFrameOnly) {
  BurstAnimator idle = make();
  idle.finish();
  EXPECT_TRUE(calls().empty());

  BurstAnimator animator = make();
  animator.advance(clock_.now(), BurstTrigger{5.0, 5.0});
  animator.finish();
  const auto recorded = calls();
  ASSERT_EQ(recorded.size(), 2U);
  EXPECT_TRUE(recorded[1].is_hide());
  EXPECT_FALSE(animator.animating());
}

TEST_F(BurstTimeline, DemonstrationBurstsAtHalfASecondThenEveryTwoSeconds) {
  BurstAnimator animator = make(/*demo=*/true);
  EXPECT_EQ(animator.wait_deadline(clock_.now()), started_ + 500ms);
  std::vector<std::chrono::microseconds> starts;
  for (int guard = 0; guard < 1000 && starts.size() < 3; ++guard) {
    ASSERT_TRUE(idle_pass(animator));
    if (!drawn_.empty() && drawn_.back().at == since_start() && drawn_.back().ribbon.segments.front().alpha == 1.0F) {
      starts.push_back(since_start());
      EXPECT_EQ(drawn_.back().ribbon.segments.front().x0, 600.0);
      EXPECT_EQ(drawn_.back().ribbon.segments.front().y0, 400.0);
    }
  }
  EXPECT_EQ(starts, (std::vector<std::chrono::microseconds>{500ms, 2500ms, 4500ms}));
  play_out(animator);
  EXPECT_EQ(overlay_->hides(), 3U);
  EXPECT_EQ(animator.wait_deadline(clock_.now()), started_ + 6500ms);
}

TEST_F(BurstTimeline, DueDemonstrationTakesThePlaceOfATrigger) {
  BurstAnimator animator = make(/*demo=*/true);
  clock_.advance(500ms);
  animator.advance(clock_.now(), BurstTrigger{1.0, 2.0});
  EXPECT_EQ(drawn_.back().ribbon.segments.front().x0, 600.0);
  play_out(animator);
  clock_.advance(700ms);
  animator.advance(clock_.now(), BurstTrigger{1.0, 2.0});
  EXPECT_EQ(animator.wait_deadline(clock_.now()), clock_.now() + 8ms);
  play_out(animator);
  // Two seconds after the demonstration burst began, whatever played in between.
  EXPECT_EQ(animator.wait_deadline(clock_.now()), started_ + 2500ms);
}

}  // namespace
}  // namespace brindlepot::app
