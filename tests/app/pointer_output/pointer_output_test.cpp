/*
 * Drives a PointerOutput by hand on one thread, with a fake clock and a mock injector, and checks
 * the platform calls, events and deadlines that come out. Samples go into the buffer of the shared
 * state, a step moves the clock to the next deadline and runs what is due, and results are read
 * back from the mock's log, the event channel and the output's getters. Ticks play motion only
 * after a configure that turns playout on and with the shared active flag set. Buttons and scrolls
 * are injected at once, without waiting for a tick. Refusals are scripted on the mock before the
 * call they are meant to hit.
 */
#include "app/pointer_output/pointer_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/base/channel.h"
#include "core/control/telemetry.h"
#include "platform/mock/mock_adapter.h"
#include "support/fake_clock.h"
#include "support/observed_injector.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::MouseButton;
using platform::InjectorCall;
using platform::MouseButtonCall;
using platform::MovePointerToCall;
using platform::PlatformError;
using platform::ScrollCall;

// Base for the capture times, in microseconds. Samples count up from it in steps of 8333, one tick
// interval, which makes a steady stream.
constexpr std::uint64_t kT0 = 1'700'000'000'000'000;
constexpr platform::DisplayMetrics kDisplay{1920.0, 1080.0, 1.0};

// The deltas are totals since the configured origin, not steps from the sample before. From origin
// 100 at scale 1, samples with dx 10 and then 20 lead to 110 and then 120, not 130.
core::msg::MouseMotion sample(std::uint64_t sequence, std::uint64_t captured_at_us, double dx, double dy = 0.0) {
  return core::msg::MouseMotion{1, sequence, captured_at_us, 0, dx, dy};
}

// Filter for fail_when, so that a scripted refusal hits pointer moves and leaves button and scroll
// calls alone.
bool is_move(const InjectorCall& call) {
  return std::holds_alternative<MovePointerToCall>(call);
}

// Each test gets its own clock, mock and output. The output's loop thread is not started: the test
// calls handle, run_due and rest itself, so the order of events is fixed.
class PointerOutputTest : public ::testing::Test {
 protected:
  // Lets the observing injector read the operation stamp during each platform call, which is how
  // the tests later see whether a call was made under a stamp.
  PointerOutputTest() { observed->watch(&shared->operation_started_us); }

  // Playout on at (x, y), as an acknowledged activating reset leaves it.
  void activate(double x = 100.0, double y = 100.0, double scale = 1.0) {
    // Configuring alone is not enough for ticks to play: they also check the shared active flag,
    // which is set separately.
    output.configure(x, y, kDisplay, scale, true);
    shared->active = true;
  }
  // What MotionInjector::submit leaves in the shared buffer.
  void submit(const core::msg::MouseMotion& s) {
    // The buffer is shared state behind a lock, so the helpers take it as the submitting side
    // must, even though the tests run on one thread.
    std::lock_guard lock(shared->lock);
    shared->buffer.push_back(s);
  }
  // The same with the time it arrived, as the handle stamps it: now.
  void arrive(const core::msg::MouseMotion& s) {
    submit(s);
    std::lock_guard lock(shared->lock);
    shared->newest_arrival = clock.now();
  }
  // Waits for the next deadline and runs what is due then.
  void step() {
    // A deadline that has already passed is run at once with the clock left where it is, so a step
    // never moves time backwards.
    const core::Instant due = output.deadline();
    if (due > clock.now()) clock.advance(due - clock.now());
    output.run_due(clock.now());
  }
  // Holds attempts, not successes: the mock logs a refused move as well. The failure tests rely on
  // this to time the retries.
  std::vector<MovePointerToCall> moves() const {
    std::vector<MovePointerToCall> out;
    for (const auto& call : mock().calls()) {
      if (const auto* move = std::get_if<MovePointerToCall>(&call)) out.push_back(*move);
    }
    return out;
  }
  // Empties the channel. A second call returns only what was sent since, and tests call it with
  // the result ignored to discard leftovers.
  std::vector<PointerOutputEvent> events() {
    std::vector<PointerOutputEvent> out;
    while (auto event = channel.second.try_recv()) out.push_back(std::move(*event));
    return out;
  }
  std::vector<InjectorCall> calls() const { return mock().calls(); }
  platform::MockInjector& mock() const { return adapter.mock_injector(); }
  // The stamp the thread must show for platform work that began now.
  std::uint64_t stamp_now() const { return shared->operation_stamp(clock.now()); }

  // Declaration order matters here: the adapter, the telemetry and the shared state are built on
  // the clock, and the output on all of them. Destruction runs the other way, so the output goes
  // before what it uses.
  test::FakeClock clock;
  // Mutable because the const helpers above reach the mock injector through it.
  mutable platform::MockAdapter adapter{platform::MockPlatformOptions{.clock = &clock}};
  std::shared_ptr<core::Telemetry> telemetry = std::make_shared<core::Telemetry>(clock);
  std::shared_ptr<PointerOutputShared> shared = std::make_shared<PointerOutputShared>(clock, telemetry);
  // Wraps the mock's injector, so each call is both stamped here and logged by the mock.
  std::shared_ptr<test::ObservedInjector> observed =
      std::make_shared<test::ObservedInjector>(adapter.shared_injector());
  std::pair<core::Sender<PointerOutputEvent>, core::Receiver<PointerOutputEvent>> channel =
      core::make_channel<PointerOutputEvent>();
  PointerOutput output{observed, shared, channel.first};
};

TEST_F(PointerOutputTest, PlaysOneMovePerTickAndNeverReplaysMissedTicks) {
  activate();
  // Configuring put the first tick one interval from here. The step for k = 0 therefore runs at
  // start plus one interval and leaves the next tick at start plus two.
  const core::Instant start = clock.now();
  // The peer moves 2 units every 8.333 ms.
  for (std::uint64_t k = 0; k < 6; ++k) {
    submit(sample(k + 1, kT0 + k * 8333, 2.0 * static_cast<double>(k)));
    step();
    EXPECT_EQ(output.next_tick(), start + (k + 2) * PointerOutput::kTickInterval);
  }
  // Of the six ticks, the first two aim at the starting point and inject nothing. The other four
  // go to 102, 104, 106 and 108, while the newest sample already stands at 110.
  const std::size_t before = moves().size();
  // The first sample is where playout starts, and the playout trails the newest sample by a tick.
  EXPECT_EQ(before, 4U);
  EXPECT_EQ(output.position().x, 108.0);

  // The thread was held up for 50 ms: one tick runs, the missed ones are dropped.
  submit(sample(7, kT0 + 6 * 8333, 12.0));
  clock.advance(output.next_tick() - clock.now() + 50ms);
  // One run of the due work may inject one move at most. Catching up on the roughly six intervals
  // that fit into 50 ms would send a burst of moves at the same instant.
  output.run_due(clock.now());
  EXPECT_EQ(moves().size(), before + 1);
  EXPECT_EQ(output.next_tick(), clock.now() + PointerOutput::kTickInterval);
  // Running again at the same instant finds nothing due, because the late tick set the next one a
  // full interval ahead.
  output.run_due(clock.now());
  EXPECT_EQ(moves().size(), before + 1);

  std::size_t moved_events = 0;
  for (const auto& event : events()) moved_events += event.get_if<PointerOutputEvent::Moved>() != nullptr ? 1 : 0;
  EXPECT_EQ(moved_events, before + 1);
  // The events and the telemetry counter must agree with the mock's log: one for each injected
  // move.
  EXPECT_EQ(telemetry->snapshot(0).injected, before + 1);
  EXPECT_EQ(shared->operation_started_us.load(), 0U);
}

// A steady stream arrives 3 ms after each tick: left alone, each sample would wait 5.3 ms for the
// tick that plays it, for as long as the handoff lasts. The ticks move to just after the
// arrivals instead, and find that phase again after the thread was held up.
TEST_F(PointerOutputTest, TicksKeepInPhaseWithTheArrivalsAndFindItAgainAfterALateTick) {
  activate();
  const core::Duration interval = PointerOutput::kTickInterval;
  const core::Duration lead = PointerOutput::kArrivalLead;
  const core::Duration tolerance = PointerOutput::kPhaseTolerance;
  // Puts the arrivals 3 ms behind the initial tick grid, so the ticks have a phase error to
  // correct.
  core::Instant arrival = clock.now() + interval + 3ms;
  std::uint64_t sent = 0;
  std::vector<core::Instant> ticks;
  // Runs the ticks due before each arrival, then lets the sample arrive; the wait of each sample
  // for its tick.
  const auto stream = [&](int count) {
    std::vector<core::Duration> waits;
    for (int i = 0; i < count; ++i) {
      // A tick due at the very instant of an arrival runs first, so the sample waits for the
      // following tick.
      while (output.deadline() <= arrival) {
        step();
        ticks.push_back(clock.now());
      }
      clock.advance(arrival - clock.now());
      ++sent;
      arrive(sample(sent, kT0 + sent * 8333, 2.0 * static_cast<double>(sent)));
      // The deadline is read after the arrival was recorded but before the next tick runs, so this
      // is the wait planned for the sample just added.
      waits.push_back(output.deadline() - arrival);
      arrival += interval;
    }
    return waits;
  };

  std::vector<core::Duration> waits = stream(40);
  // The first two waits are left out because the phase is still being found. From the third on,
  // the wait must stay within the tolerance around the lead.
  for (std::size_t i = 2; i < waits.size(); ++i) {
    EXPECT_LE(waits[i], lead + tolerance) << "sample " << i;
    EXPECT_GE(waits[i], lead - tolerance) << "sample " << i;
  }

  // The thread was held up for 50 ms: the late tick resumes the pace from then, out of phase, and
  // the next arrivals bring the phase back.
  while (output.deadline() <= arrival) {
    step();
    ticks.push_back(clock.now());
  }
  clock.advance(output.deadline() - clock.now() + 50ms);
  output.run_due(clock.now());
  ticks.push_back(clock.now());
  while (arrival <= clock.now()) arrival += interval;
  // Arrivals that fell into the hold-up are skipped, not sent late. Sequence numbers and capture
  // times still go on without a gap, since both are counted from the number of samples sent.
  waits = stream(20);
  for (std::size_t i = 2; i < waits.size(); ++i) {
    EXPECT_LE(waits[i], lead + tolerance) << "sample " << i << " after the late tick";
    EXPECT_GE(waits[i], lead - tolerance) << "sample " << i << " after the late tick";
  }

  // The pace holds: no tick comes within half an interval of the one before, none later than one
  // and a half after it (but for the held-up one), and each tick that had somewhere to go moved
  // the pointer once.
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    const core::Duration gap = ticks[i] - ticks[i - 1];
    EXPECT_GE(gap, interval / 2) << "tick " << i;
    // The held-up tick is recognised by its size: its gap is the normal wait plus 50 ms, so it is
    // over this limit.
    if (gap < 50ms) {
      EXPECT_LE(gap, interval + interval / 2) << "tick " << i;
    }
  }
  EXPECT_LE(moves().size(), ticks.size());
  // After 40 + 20 samples the stream stands at 100 + 2 * 60 = 220. The allowance of 4 units is two
  // samples, for the playout trailing behind the newest one.
  EXPECT_NEAR(output.position().x, 100.0 + 2.0 * static_cast<double>(sent), 4.0);
}

TEST_F(PointerOutputTest, MovesTheScaledDeltaClampedToTheDisplay) {
  activate(1900.0, 10.0, 2.0);
  submit(sample(1, kT0, 0.0));
  step();
  // Scale 2 turns dx 3 into 6, so x becomes 1906. On the other axis -8 becomes -16, which would
  // put y at 10 - 16 = -6, outside the display.
  submit(sample(2, kT0 + 8333, 3.0, -8.0));
  // Several ticks are run because playout trails the samples; the last move is the one that has
  // reached the second sample.
  for (int i = 0; i < 4; ++i) step();
  const auto applied = moves();
  ASSERT_FALSE(applied.empty());
  EXPECT_EQ(applied.back().x, 1906.0);
  EXPECT_EQ(applied.back().y, 0.0) << "kept on the display";
  const auto all = events();
  ASSERT_FALSE(all.empty());
  const auto* moved = all.back().get_if<PointerOutputEvent::Moved>();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->move.x, 1906.0);
  EXPECT_EQ(moved->move.sequence, 2U);
}

TEST_F(PointerOutputTest, WhileInactiveTicksDoNothingButButtonsAndScrollsAreInjected) {
  // Playout is configured as on, but the shared active flag stays unset, so the ticks pass with
  // their deadlines and leave the buffer alone.
  output.configure(100.0, 100.0, kDisplay, 1.0, true);
  submit(sample(1, kT0, 5.0));
  for (int i = 0; i < 3; ++i) step();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(shared->buffer.size(), 1U) << "the buffer is not drained";
  EXPECT_EQ(shared->desired_delay_us.load(), 0U) << "no figures published";

  // Without a sample of its own a button has nowhere to move to. NotMoved is then the normal
  // answer and says that the button itself was dealt with.
  EXPECT_EQ(output.button(std::nullopt, MouseButton::Right, true), ButtonOutcome(ButtonOutcome::NotMoved{}));
  EXPECT_TRUE(output.scroll(0.0, -1.0));
  EXPECT_EQ(calls(), (std::vector<InjectorCall>{MouseButtonCall{MouseButton::Right, true}, ScrollCall{0.0, -1.0}}));
}

TEST_F(PointerOutputTest, TargetAtTheAppliedPositionInjectsNothingAndMarksItApplied) {
  activate();
  submit(sample(4, kT0, 0.0));
  step();
  EXPECT_TRUE(calls().empty());
  // A sample counts as applied once the pointer stands on its target, even if no platform call was
  // needed to get there.
  EXPECT_EQ(output.newest_applied(), 4U);
  EXPECT_EQ(shared->desired_delay_us.load(), 8333U) << "figures published on an active tick";
}

TEST_F(PointerOutputTest, LongJumpIsPlayedOverSeveralTicksWithinTheStepLimit) {
  activate();
  submit(sample(1, kT0, 100.0));
  std::vector<double> xs;
  for (int i = 0; i < 5; ++i) {
    step();
    // Reads the position the output believes in, which after a shortened step lies between the old
    // position and the sample's target.
    xs.push_back(output.position().x);
    if (i < 4) {
      EXPECT_FALSE(output.newest_applied()) << "not applied while steps are shortened";
    }
  }
  // No segment speed yet: 3000 units per second, 24.999 per 8.333 ms tick.
  EXPECT_DOUBLE_EQ(xs[0], 124.999);
  EXPECT_DOUBLE_EQ(xs[3], 199.996);
  // Four full steps cover 4 * 24.999 = 99.996 units, so the fifth has 0.004 left and lands exactly
  // on the target. Only then is the sample marked as applied.
  EXPECT_DOUBLE_EQ(xs[4], 200.0);
  EXPECT_EQ(output.newest_applied(), 1U);
  EXPECT_EQ(moves().size(), 5U);
}

TEST_F(PointerOutputTest, PlayoutFailuresFollowTheRetryAndGiveUpTimeline) {
  struct Case {
    const char* name;
    PlatformError error;
    std::size_t failing;  // consecutive refused moves
    std::vector<std::string> events;
    std::size_t attempts;  // moves tried, 50 ms apart
    bool still_playing;
  };
  // Rejected and Os errors are worth another try; NotRunning and Unsupported end playout at the
  // first refusal. In each case only the first refusal of a run is reported as an event.
  const PlatformError rejected = PlatformError::rejected("SendInput was blocked");
  // With attempts 50 ms apart, the 15th refusal comes 700 ms after the first and the 16th attempt
  // may still succeed at 750 ms. A refusal on that 16th attempt ends playout.
  const std::vector<Case> cases{
      {"700 ms of refusals, then success",
       rejected,
       15,
       {"InjectionFailed(Rejected(\"SendInput was blocked\"))", "Recovered(15)", "Moved"},
       16,
       true},
      {"refused for 750 ms",
       rejected,
       16,
       {"InjectionFailed(Rejected(\"SendInput was blocked\"))", "StoppedAccepting"},
       16,
       false},
      {"os errors are transient too",
       PlatformError::os("GetCursorPos failed"),
       3,
       {"InjectionFailed(Os(\"GetCursorPos failed\"))", "Recovered(3)", "Moved"},
       4,
       true},
      {"not running gives up at once",
       PlatformError::not_running(),
       1,
       {"InjectionFailed(NotRunning)", "StoppedAccepting"},
       1,
       false},
      {"unsupported gives up at once",
       PlatformError::unsupported("moves"),
       1,
       {"InjectionFailed(Unsupported(\"moves\"))", "StoppedAccepting"},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the log, unused refusals and old events are cleared, and
    // activating again restarts playout. The clock simply runs on, which is why attempts are
    // compared by their distance.
    mock().clear_log();
    mock().clear_failures();
    events();
    activate();
    submit(sample(1, kT0, 50.0));
    mock().fail_when(is_move, c.error, c.failing);

    std::vector<core::Instant> attempts;
    std::vector<std::string> seen;
    // Stops once the expected number of events has been seen; the limit of 40 steps ends the case
    // if they do not come.
    for (int i = 0; i < 40 && seen.size() < c.events.size(); ++i) {
      const std::size_t before = moves().size();
      step();
      if (moves().size() > before) attempts.push_back(clock.now());
      for (const auto& event : events()) {
        std::string text = ::testing::PrintToString(event);
        // Shortened to its name because the text of a move also holds its values, which differ
        // from what this table is about.
        seen.push_back(text.starts_with("Moved") ? "Moved" : text);
      }
    }
    EXPECT_EQ(seen, c.events);
    ASSERT_EQ(attempts.size(), c.attempts);
    // The distance is exactly 50 ms although that is no multiple of the tick interval (6 * 8.333 =
    // 49.998), so after a refusal the retry time sets the pace and not the tick grid.
    for (std::size_t i = 1; i < attempts.size(); ++i) EXPECT_EQ(attempts[i] - attempts[i - 1], 50ms);
    EXPECT_EQ(output.playing(), c.still_playing);
    EXPECT_EQ(shared->active.load(), c.still_playing);
    EXPECT_EQ(output.failures(), c.still_playing ? 0U : output.failures());
    EXPECT_EQ(shared->operation_started_us.load(), 0U);

    if (!c.still_playing) {
      // Playout stays off until the next activating reset.
      const std::size_t after = moves().size();
      // Setting the flag again is not enough after giving up: the output keeps its own playing
      // state, which takes a new configure to turn back on.
      shared->active = true;
      for (int i = 0; i < 3; ++i) step();
      EXPECT_EQ(moves().size(), after);
    }
  }
}

TEST_F(PointerOutputTest, ButtonWithItsOwnSampleMovesFirstAndPlayoutContinuesFromThere) {
  activate();
  submit(sample(1, kT0, 0.0));
  step();
  // Motion up to the button's sample is still buffered when the button arrives.
  submit(sample(2, kT0 + 8333, 10.0));
  submit(sample(3, kT0 + 16'666, 20.0, 5.0));

  // The button carries its own sample, so the click lands where the peer's pointer was: 100 + 20
  // and 100 + 5, whatever is still waiting in the buffer.
  const auto outcome = output.button(sample(3, kT0 + 16'666, 20.0, 5.0), MouseButton::Left, true);
  EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::Moved{InjectedMove{120.0, 105.0, 3, 20.0, 5.0, kT0 + 16'666}}));
  // There is one move straight to the button's position. Sample 2 would have shown up here as a
  // move to 110.
  EXPECT_EQ(calls(),
            (std::vector<InjectorCall>{MovePointerToCall{120.0, 105.0}, MouseButtonCall{MouseButton::Left, true}}));
  EXPECT_EQ(output.newest_applied(), 3U);

  // The overtaken samples are discarded; later motion goes on from the button's position.
  submit(sample(4, kT0 + 25'000, 30.0, 5.0));
  step();
  step();
  step();
  const auto applied = moves();
  ASSERT_GE(applied.size(), 2U);
  // A move below 120 would mean that an overtaken sample was still played and pulled the pointer
  // back after the click.
  for (const auto& move : applied) EXPECT_GE(move.x, 120.0);
  EXPECT_EQ(applied.back().x, 130.0);
}

TEST_F(PointerOutputTest, ButtonIgnoresASampleOlderThanWhatWasApplied) {
  activate();
  submit(sample(5, kT0, 0.0));
  step();
  ASSERT_EQ(output.newest_applied(), 5U);
  // Sequence 4 is behind the applied 5, so its target at 50 is ignored. The press still goes out,
  // at the position the pointer already has.
  const auto outcome = output.button(sample(4, kT0 - 1000, -50.0), MouseButton::Middle, true);
  EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::NotMoved{}));
  EXPECT_EQ(calls(), (std::vector<InjectorCall>{MouseButtonCall{MouseButton::Middle, true}}));
}

TEST_F(PointerOutputTest, FailedPreMoveBlocksAPressButNotARelease) {
  const PlatformError refused = PlatformError::rejected("SendInput was blocked");
  for (const bool pressed : {true, false}) {
    SCOPED_TRACE(pressed ? "press" : "release");
    mock().clear_log();
    events();
    activate();
    // Exactly one move is refused, so the later tick can reach the same target.
    mock().fail_when(is_move, refused, 1);

    const auto outcome = output.button(sample(1, kT0, 7.0), MouseButton::Left, pressed);
    const auto log = mock().log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].error, refused);
    // A press at the wrong place would click something else, so it is held back. A release must go
    // out regardless, or the button would stay held down.
    if (pressed) {
      EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::Failed{refused}));
      EXPECT_EQ(log.size(), 1U) << "the press is not injected";
      // The refusal is told once: in the answer for a press, and as an event for a release, whose
      // answer says only NotMoved.
      EXPECT_TRUE(events().empty());
    } else {
      EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::NotMoved{}));
      ASSERT_EQ(log.size(), 2U);
      EXPECT_EQ(log[1].call, InjectorCall(MouseButtonCall{MouseButton::Left, false}));
      EXPECT_EQ(events(), (std::vector<PointerOutputEvent>{PointerOutputEvent::InjectionFailed{refused}}));
    }
    // The sample waits in the playout, which moves there on the next ticks.
    EXPECT_FALSE(output.newest_applied());
    EXPECT_EQ(output.playout().points().size(), 1U);
    shared->active = true;
    step();
    // The refused target is not lost: 100 + 7 is reached by normal playout.
    EXPECT_EQ(moves().back(), (MovePointerToCall{107.0, 100.0}));
  }
}

// The loop's question before each wait: ticking on would change nothing.
TEST_F(PointerOutputTest, RestsWithNothingToPlayAndWakesInPhaseWithTheNextSample) {
  activate();
  ASSERT_TRUE(output.rest()) << "a new handoff has nothing to play yet";
  EXPECT_TRUE(shared->resting);

  // The sample reached the buffer at `arrived`; the thread woke 3 ms later.
  submit(sample(1, kT0, 5.0));
  // Cleared by hand, because the submit helper only fills the buffer and does not deal with
  // resting or waking.
  shared->resting = false;
  const core::Instant arrived = clock.now();
  clock.advance(3ms);
  EXPECT_TRUE(output.handle(PointerCommand{PointerCommand::Wake{arrived}}));
  // The grid starts from the arrival, not from the moment of waking. The tick therefore comes
  // 5.333 ms after the late wake, and the delay of the thread does not add to the sample's wait.
  EXPECT_EQ(output.next_tick(), arrived + PointerOutput::kTickInterval) << "arrival plus the 8.333 ms delay";
  EXPECT_FALSE(output.rest());

  // The pace holds from there while samples flow.
  for (std::uint64_t k = 1; k <= 4; ++k) {
    submit(sample(k + 1, kT0 + k * 8333, 5.0 + 2.0 * static_cast<double>(k)));
    step();
    EXPECT_EQ(output.next_tick(), arrived + (k + 1) * PointerOutput::kTickInterval);
    EXPECT_FALSE(output.rest());
  }

  // Motion stops: the output plays out what it holds and rests only once a dry buffer no longer
  // counts as an underrun.
  int ticks = 0;
  while (!output.rest()) {
    step();
    // Fails the test if the output keeps ticking without end, where the loop would otherwise hang.
    ASSERT_LT(++ticks, 100);
  }
  EXPECT_GE(ticks, static_cast<int>(PlayoutBuffer::kUnderrunWindowTicks) - 4);
  // The last sample has a total of 5 + 2 * 4 = 13 units, so playout must end at 113.
  EXPECT_NEAR(output.position().x, 113.0, 1e-9) << "every sample played out before resting";
  EXPECT_EQ(output.newest_applied(), 5U);
  EXPECT_TRUE(shared->resting);
}

TEST_F(PointerOutputTest, OwedWorkKeepsThePaceAndAWakeWhilePacingChangesNothing) {
  // A refused release is owed: the retries need their deadline.
  mock().fail_when([](const InjectorCall& call) { return call == InjectorCall(MouseButtonCall{MouseButton::Left, false}); },
                   PlatformError::rejected("blocked"), 1);
  activate();
  ASSERT_TRUE(output.rest());
  EXPECT_EQ(output.button(std::nullopt, MouseButton::Left, false), ButtonOutcome(ButtonOutcome::NotMoved{}));
  EXPECT_FALSE(output.rest());
  EXPECT_FALSE(shared->resting) << "samples must not send wakes to a pacing thread";
  EXPECT_EQ(output.next_tick(), clock.now() + PointerOutput::kTickInterval);

  const core::Instant paced = output.next_tick();
  // A wake that comes while the output is already pacing is stale. Taking its time, one second in
  // the past, as the new start would break the grid.
  EXPECT_TRUE(output.handle(PointerCommand{PointerCommand::Wake{clock.now() - 1s}}));
  EXPECT_EQ(output.next_tick(), paced);

  clock.advance(50ms);
  // The owed release goes out 50 ms after its refusal. With nothing owed and nothing to play, the
  // output may rest again.
  output.run_due(clock.now());
  EXPECT_TRUE(output.pending_releases().empty());
  EXPECT_TRUE(output.rest());

  // Playout off: nothing to play, whatever the buffer holds.
  shared->active = false;
  submit(sample(1, kT0, 5.0));
  EXPECT_TRUE(output.rest());
}

TEST_F(PointerOutputTest, RefusedReleaseIsRetriedEvery50MillisecondsUntilItSucceeds) {
  const PlatformError refused = PlatformError::rejected("SendInput was blocked");
  const auto release = [](const InjectorCall& call) {
    return call == InjectorCall(MouseButtonCall{MouseButton::Back, false});
  };
  // The three refusals are used up by the two button calls and the first retry, so the second
  // retry, 100 ms after the start, is the one that succeeds.
  mock().fail_when(release, refused, 3);

  EXPECT_EQ(output.button(std::nullopt, MouseButton::Back, false), ButtonOutcome(ButtonOutcome::NotMoved{}));
  EXPECT_EQ(events(), (std::vector<PointerOutputEvent>{PointerOutputEvent::InjectionFailed{refused}}));
  // The release is remembered although its answer was NotMoved: the caller is done with it, and
  // the output has taken over the duty to let the button go.
  EXPECT_EQ(output.pending_releases(), std::vector<MouseButton>{MouseButton::Back});
  const core::Instant first_retry = clock.now() + 50ms;
  EXPECT_EQ(output.release_deadline(), first_retry);

  // A second refused release of the same button is not reported again.
  EXPECT_EQ(output.button(std::nullopt, MouseButton::Back, false), ButtonOutcome(ButtonOutcome::NotMoved{}));
  EXPECT_TRUE(events().empty());
  // The repeated release is tried at once but does not push back the retry already planned;
  // otherwise frequent releases could delay it again and again.
  EXPECT_EQ(output.release_deadline(), first_retry);

  clock.advance(50ms);
  output.run_due(clock.now());
  EXPECT_EQ(output.release_deadline(), clock.now() + 50ms) << "still refused: try again later";
  clock.advance(50ms);
  output.run_due(clock.now());
  EXPECT_TRUE(output.pending_releases().empty());
  EXPECT_FALSE(output.release_deadline());
  EXPECT_EQ(mock().log().back(), (platform::RecordedCall{MouseButtonCall{MouseButton::Back, false}, std::nullopt}));
  for (const std::uint64_t stamp : observed->stamps()) EXPECT_NE(stamp, 0U);
}

TEST_F(PointerOutputTest, ReleaseRefusedForGoodIsAnsweredFailedAndNotRetried) {
  mock().fail_next(PlatformError::not_running());
  // Retrying is kept for errors that may pass. Here the answer itself carries the error, so there
  // is neither an owed release nor an event.
  EXPECT_EQ(output.button(std::nullopt, MouseButton::Left, false),
            ButtonOutcome(ButtonOutcome::Failed{PlatformError::not_running()}));
  EXPECT_TRUE(output.pending_releases().empty());
  EXPECT_FALSE(output.release_deadline());
  EXPECT_TRUE(events().empty());
}

TEST_F(PointerOutputTest, PressOfAButtonAwaitingItsReleaseReleasesItFirst) {
  const PlatformError refused = PlatformError::rejected("SendInput was blocked");
  const auto release = [](const InjectorCall& call) {
    return call == InjectorCall(MouseButtonCall{MouseButton::Left, false});
  };
  // The refused case comes last because it leaves a release owed, while the accepted one ends with
  // nothing pending and a clean start for the next round.
  for (const bool release_fails_again : {false, true}) {
    SCOPED_TRACE(release_fails_again ? "release refused again" : "release accepted");
    mock().fail_when(release, refused, 1);
    output.button(std::nullopt, MouseButton::Left, false);
    ASSERT_EQ(output.pending_releases(), std::vector<MouseButton>{MouseButton::Left});
    // Clears the refusal that set up the owed release, so the log shows only what the press
    // causes.
    mock().clear_log();
    if (release_fails_again) mock().fail_when(release, refused, 1);

    const auto outcome = output.button(std::nullopt, MouseButton::Left, true);
    if (release_fails_again) {
      EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::Failed{refused}));
      // The press is not sent while the platform still takes the button as held down, and the old
      // release stays owed.
      EXPECT_EQ(calls(), (std::vector<InjectorCall>{MouseButtonCall{MouseButton::Left, false}}));
      EXPECT_EQ(output.pending_releases(), std::vector<MouseButton>{MouseButton::Left});
    } else {
      EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::NotMoved{}));
      EXPECT_EQ(calls(), (std::vector<InjectorCall>{MouseButtonCall{MouseButton::Left, false},
                                                    MouseButtonCall{MouseButton::Left, true}}));
      EXPECT_TRUE(output.pending_releases().empty());
    }
  }
}

TEST_F(PointerOutputTest, ScrollAnswersThePlatformResultUnchanged) {
  EXPECT_TRUE(output.scroll(1.5, -2.0));
  mock().fail_next(PlatformError::rejected("SendInput was blocked"));
  EXPECT_EQ(output.scroll(0.0, 1.0),
            platform::PlatformResult<>(std::unexpected(PlatformError::rejected("SendInput was blocked"))));
}

TEST_F(PointerOutputTest, EveryPlatformCallIsStampedAndTheStampClearsAfterwards) {
  clock.advance(3ms);
  activate();
  submit(sample(1, kT0, 0.0));
  step();
  submit(sample(2, kT0 + 8333, 4.0));
  // This tick injects nothing: the playout still trails at the first sample, and the move by 4
  // units comes with the tick after the clock has advanced.
  step();
  const std::uint64_t tick_stamp = stamp_now();
  output.button(std::nullopt, MouseButton::Left, true);
  output.scroll(0.0, 1.0);
  // The filter matches any call but refuses only one, which is the release on the next line.
  mock().fail_when([](const InjectorCall&) { return true; }, PlatformError::rejected("x"), 1);
  output.button(std::nullopt, MouseButton::Left, false);
  clock.advance(50ms);
  const std::uint64_t retry_stamp = stamp_now();
  output.run_due(clock.now());

  const auto stamps = observed->stamps();
  // Press, scroll and refused release; then the retry and the tick that was due with it.
  EXPECT_EQ(stamps, (std::vector<std::uint64_t>{tick_stamp, tick_stamp, tick_stamp, retry_stamp, retry_stamp}));
  // The stamp counts whole microseconds since the shared state was made, plus one: 3000 + 16666 +
  // 1 = 19667. The added one keeps a call at time zero apart from 0, which means that no call is
  // running.
  EXPECT_EQ(tick_stamp, static_cast<std::uint64_t>((3ms + 2 * PointerOutput::kTickInterval) / 1us) + 1);
  EXPECT_EQ(shared->operation_started_us.load(), 0U);
}

TEST_F(PointerOutputTest, ConfigureRestartsPlayoutButKeepsPendingReleases) {
  activate();
  submit(sample(1, kT0, 50.0));
  mock().fail_when(is_move, PlatformError::rejected("x"), 2);
  step();
  ASSERT_EQ(output.failures(), 1U);
  mock().fail_when([](const InjectorCall& c) { return std::holds_alternative<MouseButtonCall>(c); },
                   PlatformError::rejected("x"), 1);
  output.button(std::nullopt, MouseButton::Forward, false);

  // Everything about the motion starts anew from the given position. The owed release is kept,
  // since a new handoff does not let go of a button that is still held down.
  output.configure(300.0, 400.0, kDisplay, 1.0, true);
  EXPECT_EQ(output.position(), (platform::ScreenPoint{300.0, 400.0}));
  EXPECT_EQ(output.failures(), 0U);
  EXPECT_FALSE(output.newest_applied());
  EXPECT_TRUE(output.playout().points().empty());
  EXPECT_EQ(output.next_tick(), clock.now() + PointerOutput::kTickInterval);
  EXPECT_EQ(output.pending_releases(), std::vector<MouseButton>{MouseButton::Forward});
}

TEST_F(PointerOutputTest, CommandsAreAnsweredOnTheirReplyQueues) {
  // A queue of one is enough, because each command is answered once.
  auto [ack, acked] = core::make_channel<ConfigureAck>(1);
  EXPECT_TRUE(output.handle(PointerCommand{PointerCommand::Configure{ack, 10.0, 20.0, kDisplay, 1.0, true}}));
  EXPECT_TRUE(acked.try_recv());
  EXPECT_TRUE(output.playing());

  auto [reply, answer] = core::make_channel<ButtonOutcome>(1);
  EXPECT_TRUE(
      output.handle(PointerCommand{PointerCommand::Button{sample(1, kT0, 5.0), reply, true, MouseButton::Left}}));
  // The move goes from the configured origin, 10 + 5 = 15. It does not depend on the shared active
  // flag, which this test does not set.
  EXPECT_EQ(answer.try_recv().value(), ButtonOutcome(ButtonOutcome::Moved{InjectedMove{15.0, 20.0, 1, 5.0, 0.0, kT0}}));

  // Nobody waits for this answer any more: it is dropped.
  auto [late, gone] = core::make_channel<platform::PlatformResult<>>(1);
  { auto dropped = std::move(gone); }
  // The result still says that the loop goes on: a receiver that has gone away is no reason to
  // stop the output.
  EXPECT_TRUE(output.handle(PointerCommand{PointerCommand::Scroll{late, 0.0, 1.0}}));

  // False is the signal to leave the loop, and of the commands here only Stop gives it.
  EXPECT_FALSE(output.handle(PointerCommand{PointerCommand::Stop{}}));
}

TEST_F(PointerOutputTest, StoppingMakesOneLastAttemptAtEveryRefusedRelease) {
  const PlatformError refused = PlatformError::rejected("SendInput was blocked");
  mock().fail_when([](const InjectorCall& c) { return std::holds_alternative<MouseButtonCall>(c); }, refused, 2);
  output.button(std::nullopt, MouseButton::Right, false);
  output.button(std::nullopt, MouseButton::Left, false);
  // Pending releases are listed in button order, not in the order of their refusal: Right was
  // refused first but comes second.
  ASSERT_EQ(output.pending_releases(), (std::vector<MouseButton>{MouseButton::Left, MouseButton::Right}));
  mock().clear_log();
  const std::size_t stamped = observed->stamps().size();

  EXPECT_FALSE(output.handle(PointerCommand{PointerCommand::Stop{}}));
  // The last attempt does not wait for the 50 ms retry time, as the clock has not moved since the
  // refusals. Each release is tried under its own stamp, like any other platform call.
  output.finish();
  EXPECT_EQ(calls(), (std::vector<InjectorCall>{MouseButtonCall{MouseButton::Left, false},
                                                MouseButtonCall{MouseButton::Right, false}}));
  EXPECT_TRUE(output.pending_releases().empty());
  const auto stamps = observed->stamps();
  ASSERT_EQ(stamps.size(), stamped + 2);
  EXPECT_EQ(stamps.back(), stamp_now());
  EXPECT_EQ(shared->operation_started_us.load(), 0U);
}

}  // namespace
}  // namespace brindlepot::app
