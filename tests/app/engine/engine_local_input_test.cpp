// This computer's own mouse: the crossing band, forwarding while the pointer is on the peer, the
// events every state handles, and a crossing refused when local input cannot be suppressed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "core/base/log.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::ControlState;
using core::ScreenEdge;
using platform::PointerMotion;
using test_engine::EngineBench;
using Entries = std::vector<std::string>;
using Messages = std::vector<core::Message>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// One capture time for the whole suite, in microseconds; the forwarding test expects it back
// unchanged in captured_at_us, with buttons stamped 9 later so the two kinds can be told apart.
constexpr std::uint64_t kAt = 1'700'000'000'000'000;

EngineConfig config_with(core::ScreenArrangement layout) {
  EngineConfig config = test_engine::default_config();
  config.layout = layout;
  return config;
}

// Keeps the notices in output order and drops every other kind, since get_if yields null for an
// output that holds something else.
std::vector<EngineOutput::ErrorNotice> notices(const std::vector<EngineOutput>& outputs) {
  std::vector<EngineOutput::ErrorNotice> out;
  for (const EngineOutput& output : outputs) {
    if (const auto* notice = output.get_if<EngineOutput::ErrorNotice>()) out.push_back(*notice);
  }
  return out;
}

// One motion and whether it alone must start a crossing. The motion's values are the step (dx, dy)
// followed by the position (x, y).
struct BandCase {
  std::string name;
  core::ScreenArrangement layout;
  PointerMotion motion;
  bool crosses;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BandCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const BandCase& band, std::ostream* out) {
  *out << band.name;
}

class CrossingBand : public ::testing::TestWithParam<BandCase> {};

// A single motion event decides, with no tick in between. A case that must not cross has to leave
// control local and send nothing at all, not even a release.
TEST_P(CrossingBand, LocalMotionCrossesAtOnceInsideTheBandWhenMovingOutward) {
  EngineBench bench(config_with(GetParam().layout));
  bench.connect(core::Role::Controller);
  // Has to be in place before the motion is handled, because the crossing writes its log line
  // inside that call.
  core::log::ScopedCapture log;
  bench.engine->handle_local_input(GetParam().motion, kAt);

  if (!GetParam().crosses) {
    EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
    EXPECT_TRUE(bench.sent->take().empty());
    return;
  }
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  EXPECT_TRUE(log.sink().contains("the pointer was pushed through the shared edge"));
  const Messages sent = bench.sent->take();
  ASSERT_EQ(sent.size(), 1U);
  const auto* leave = sent[0].get_if<core::msg::LeaveScreen>();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->seq, 1U);
  // The edge is named as the sending computer sees it: with Windows on the left, its pointer
  // leaves through its own right edge.
  EXPECT_EQ(leave->edge,
            GetParam().layout == core::ScreenArrangement::WindowsLeft ? ScreenEdge::Right : ScreenEdge::Left);
}

constexpr auto kWindowsLeft = core::ScreenArrangement::WindowsLeft;  // shared edge right
constexpr auto kMacLeft = core::ScreenArrangement::MacLeft;          // shared edge left

// On a screen whose last column is 1919, the cases place the inner limit of the right band between
// 1917.5 and 1918.5, and that of the left band between 1.0 and 1.5. Position and direction must
// both fit: a step of 9 from 1917.5 stays, as does a step of 0 or -1 from inside. A value that is
// not finite blocks the crossing even when it is the height, which would otherwise end up in the
// ratio sent to the peer.
INSTANTIATE_TEST_SUITE_P(
    LocalInput, CrossingBand,
    ::testing::Values(BandCase{"RightInBandOutward", kWindowsLeft, {3.0, 0.0, 1918.5, 500.0}, true},
                      BandCase{"RightInBandStill", kWindowsLeft, {0.0, 2.0, 1918.5, 500.0}, false},
                      BandCase{"RightInBandInward", kWindowsLeft, {-1.0, 0.0, 1919.0, 500.0}, false},
                      BandCase{"RightJustOutsideTheBand", kWindowsLeft, {9.0, 0.0, 1917.5, 500.0}, false},
                      BandCase{"LeftInBandOutward", kMacLeft, {-1.0, 0.0, 1.0, 500.0}, true},
                      BandCase{"LeftJustOutsideTheBand", kMacLeft, {-1.0, 0.0, 1.5, 500.0}, false},
                      BandCase{"LeftAtTheOppositeEdge", kMacLeft, {4.0, 0.0, 1919.0, 500.0}, false},
                      BandCase{"HeightNotANumber", kWindowsLeft, {3.0, 0.0, 1919.0, kNaN}, false},
                      BandCase{"HeightInfinite", kWindowsLeft, {3.0, 0.0, 1919.0, kInf}, false},
                      BandCase{"PositionInfinite", kWindowsLeft, {3.0, 0.0, kInf, 500.0}, false},
                      BandCase{"MotionNotANumber", kWindowsLeft, {kNaN, 0.0, 1919.0, 500.0}, false}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

// The ratio is y / (height - 1), held to 0..1. With 1080 rows, 539.5 / 1079 is exactly 0.5, 2000
// is cut to 1 and -3 to 0. A screen one row high would divide by zero and has to give 0 instead.
TEST(EngineLocalInput, CrossingHeightIsTheRatioOfTheLastRowAndStaysOnTheEdge) {
  struct Case {
    double height;
    double y;
    double ratio;
  };
  for (const Case& c :
       {Case{1080.0, 539.5, 0.5}, Case{1080.0, 2000.0, 1.0}, Case{1080.0, -3.0, 0.0}, Case{1.0, 0.0, 0.0}}) {
    platform::MockPlatformOptions options;
    options.display = {1920.0, c.height, 1.0};
    // A new bench for each height, because a crossing leaves the engine in transition and a second
    // push on the same one would not start from local control.
    EngineBench bench(test_engine::default_config(), options);
    bench.connect(core::Role::Controller);
    bench.engine->handle_local_input(PointerMotion{2.0, 0.0, 1919.0, c.y}, kAt);
    const Messages sent = bench.sent->take();
    ASSERT_EQ(sent.size(), 1U) << "y " << c.y;
    EXPECT_EQ(sent[0].get_if<core::msg::LeaveScreen>()->y_ratio, c.ratio) << "y " << c.y;
  }
}

TEST(EngineLocalInput, PushingAgainstTheEdgeThatIsNotSharedFifteenTimesInARowIsNoticed) {
  EngineBench bench;  // shared edge right: the pinned edge is x = 0
  bench.connect(core::Role::Controller);
  // Fourteen contacts, one short of the fifteen that set the flag.
  for (int i = 0; i < 14; ++i) bench.engine->handle_local_input(PointerMotion{-2.0, 0.0, 0.0, 300.0}, kAt);
  EXPECT_FALSE(bench.engine->test_drive().pushed_opposite_edge);
  // The step still points left, so it is the position alone, x = 40, that breaks the run. Had the
  // count been kept at 14, the next contact would set the flag and the check after the loop would
  // fail.
  bench.engine->handle_local_input(PointerMotion{-2.0, 0.0, 40.0, 300.0}, kAt);  // elsewhere: start again
  // Contacts with no sideways step, half a pixel in from the edge, count as well: these fourteen
  // and the push after them make the fifteen.
  for (int i = 0; i < 14; ++i) bench.engine->handle_local_input(PointerMotion{0.0, 1.0, 0.5, 300.0}, kAt);
  EXPECT_FALSE(bench.engine->test_drive().pushed_opposite_edge);
  bench.engine->handle_local_input(PointerMotion{-1.0, 0.0, 0.0, 300.0}, kAt);
  EXPECT_TRUE(bench.engine->test_drive().pushed_opposite_edge);
}

TEST(EngineLocalInput, ForwardedMotionCarriesRunningTargetsAndButtonsCarryWhereMotionReached) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);  // remote, generation 0
  // The position stays at 0, 0 throughout, so the targets expected below can come from the steps
  // alone.
  auto motion = [&](double dx, double dy) { bench.engine->handle_local_input(PointerMotion{dx, dy, 0, 0}, kAt); };
  auto button = [&](core::MouseButton which, bool pressed) {
    bench.engine->handle_local_input(platform::ButtonChanged{which, pressed}, kAt + 9);
  };

  // None of these three may use up a sequence number or enter the running sum: the first real step
  // must still be number 1, and one NaN added to the sum would spoil every later target.
  motion(0.0, 0.0);
  motion(kNaN, 1.0);
  motion(1.0, kInf);
  EXPECT_TRUE(bench.sent->take().empty()) << "nothing moved, or nothing that is a number";
  // Targets are sums and not steps: x goes 1, then 1 + 2 = 3, then 3 - 1 = 2, while y stays 0
  // until the third step makes it 3.
  motion(1.0, 0.0);
  motion(2.0, 0.0);
  motion(-1.0, 3.0);
  button(core::MouseButton::Right, false);  // never forwarded as pressed
  button(core::MouseButton::Left, true);
  // A second press without a release between is swallowed; the expected list holds one press and
  // one release.
  button(core::MouseButton::Left, true);
  button(core::MouseButton::Left, false);

  auto mm = [](std::uint64_t sequence, double x, double y) {
    return core::msg::MouseMotion{.handoff_sequence = 0,
                                  .sequence = sequence,
                                  .captured_at_us = kAt,
                                  .sent_at_us = 0,
                                  .target_dx = x,
                                  .target_dy = y};
  };
  // Both button messages name motion 3 and its target (2, 3), the last motion forwarded before
  // them, which ties the click to the place the pointer had reached.
  auto mb = [](bool pressed) {
    return core::msg::MouseButton{.button = core::MouseButton::Left,
                                  .pressed = pressed,
                                  .handoff_sequence = 0,
                                  .motion_sequence = 3,
                                  .captured_at_us = kAt + 9,
                                  .target_dx = 2.0,
                                  .target_dy = 3.0};
  };
  EXPECT_EQ(bench.sent->take(), (Messages{mm(1, 1, 0), mm(2, 3, 0), mm(3, 2, 3), mb(true), mb(false)}));
  EXPECT_TRUE(bench.engine->test_drive().clicked_across);
  // The release has to clear the record of the held button as well as reach the peer.
  EXPECT_FALSE(test_engine::holds_forwarded_input(bench));
}

// One bad axis discards the whole turn: with (NaN, 1.0) the valid 1.0 is not sent either. Of the
// four turns just the last arrives, with both its values unchanged.
TEST(EngineLocalInput, WheelTurnsAreForwardedOnlyWhenTheyMoveAndAreNumbers) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  for (const platform::WheelScrolled wheel :
       {platform::WheelScrolled{0.0, 0.0}, platform::WheelScrolled{kNaN, 1.0}, platform::WheelScrolled{0.0, -kInf},
        platform::WheelScrolled{0.5, -1.0}}) {
    bench.engine->handle_local_input(wheel, kAt);
  }
  EXPECT_EQ(bench.sent->take(), (Messages{core::msg::Scroll{.dx = 0.5, .dy = -1.0}}));
}

// The counterpart of the forwarding test: the same kinds of event with control on this computer. A
// click here must not count as a click on the peer.
TEST(EngineLocalInput, ButtonsAndWheelWhileLocalStayHere) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->handle_local_input(platform::ButtonChanged{core::MouseButton::Left, true}, kAt);
  bench.engine->handle_local_input(platform::WheelScrolled{0.0, 1.0}, kAt);
  EXPECT_TRUE(bench.sent->take().empty());
  EXPECT_FALSE(bench.engine->test_drive().clicked_across);
}

TEST(EngineLocalInput, SuspendWhileRemoteReleasesBothSidesThenDropsTheSession) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  // Gives the engine a forwarded key that is still down when the suspend arrives; without it the
  // check that nothing is held would prove nothing.
  bench.engine->handle_local_input(platform::KeyChanged{.key = core::KeyCode::A, .pressed = true}, kAt);
  // Clears what connecting and the key press recorded, so the exact timeline below holds the
  // suspend's own steps.
  bench.forget();
  core::log::ScopedCapture log;

  bench.engine->handle_local_input(platform::SystemSuspending{}, kAt);

  EXPECT_TRUE(log.sink().contains("the system is suspending; releasing every held input"));
  // The comparison fixes the order too: the release goes to the peer first, then the local pointer
  // is placed, and capture ends last.
  EXPECT_EQ(bench.timeline->entries(), (Entries{"send release_all_inputs", "warp", "capture off"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Disconnected);
  EXPECT_FALSE(test_engine::holds_forwarded_input(bench));
}

struct ChordCase {
  std::string name;
  core::Role role;
  bool remote;
  std::string code;
};

void PrintTo(const ChordCase& chord, std::ostream* out) {
  *out << chord.name;
}

class EmergencyChordCode : public ::testing::TestWithParam<ChordCase> {};

// The state after the chord is the same in all four cases; the code tells the peer what happened
// to the pointer. A controller whose pointer was away reclaims it, a receiver that had it hands it
// back, and in the other two cases the pointer is already where it belongs, so the code is a plain
// release.
TEST_P(EmergencyChordCode, TellsThePeerWhoTakesThePointer) {
  EngineBench bench;
  // The role used for connecting just picks the starting state: a receiver starts remote and a
  // controller local. Setting the real role afterwards leaves that state alone, which gives pairs
  // such as a controller that is remote.
  bench.connect(GetParam().remote ? core::Role::Receiver : core::Role::Controller);
  bench.engine->set_role(GetParam().role);
  bench.engine->handle_local_input(platform::EmergencyChord{}, kAt);
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  const auto codes = test_engine::statuses(bench.sent->take());
  ASSERT_EQ(codes.size(), 1U);
  EXPECT_EQ(codes[0].first, GetParam().code);
  EXPECT_EQ(bench.outputs().back(), EngineOutput(EngineOutput::EmergencyReleaseNotice{}));
}

INSTANTIATE_TEST_SUITE_P(
    LocalInput, EmergencyChordCode,
    ::testing::Values(ChordCase{"ControllerRemote", core::Role::Controller, true, "emergency_reclaim"},
                      ChordCase{"ReceiverLocal", core::Role::Receiver, false, "emergency_handback"},
                      ChordCase{"ReceiverRemote", core::Role::Receiver, true, "emergency_release"},
                      ChordCase{"ControllerLocal", core::Role::Controller, false, "emergency_release"}),
    [](const ::testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

TEST(EngineLocalInput, DuringAPauseOnlyKeyLearningAndActivityGoOn) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  bench.engine->pause_for_safety("test pause");
  bench.forget();

  bench.engine->handle_local_input(platform::KeyChanged{.key = core::KeyCode::F7, .pressed = true}, kAt);
  // Outward motion in the last column, which would start a crossing under local control.
  bench.engine->handle_local_input(PointerMotion{5.0, 0.0, 1919.0, 10.0}, kAt);
  bench.engine->handle_local_input(platform::EmergencyChord{}, kAt);
  // Outside a pause this ends in Disconnected, as the suspend test shows; here the state must stay
  // EmergencyReleased.
  bench.engine->handle_local_input(platform::SystemSuspending{}, kAt);
  bench.engine->handle_local_input(platform::ButtonChanged{core::MouseButton::Left, true}, kAt);

  EXPECT_EQ(bench.engine->take_detected_key(), core::KeyCode::F7);
  EXPECT_TRUE(bench.engine->take_local_activity());
  EXPECT_TRUE(bench.sent->take().empty());
  EXPECT_TRUE(bench.timeline->entries().empty());
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
}

// A press is learned if it is neither a release nor a repeat and its key qualifies: A is a fresh
// press and still leaves nothing, while a key code without a name is accepted. Taking the key
// empties the slot, so one press is reported once.
TEST(EngineLocalInput, OnlyFreshPressesOfLearnableKeysAreLearned) {
  EngineBench bench;
  auto key = [&](core::KeyCode code, bool pressed, bool repeat) {
    bench.engine->handle_local_input(platform::KeyChanged{.key = code, .pressed = pressed, .repeat = repeat}, kAt);
  };
  key(core::KeyCode::A, true, false);
  key(core::KeyCode::F3, true, true);
  key(core::KeyCode::F3, false, false);
  EXPECT_FALSE(bench.engine->take_detected_key());
  key(core::KeyCode::VolumeUp, true, false);
  key(core::KeyCode::unknown(0xE1), true, false);
  EXPECT_EQ(bench.engine->take_detected_key(), core::KeyCode::unknown(0xE1)) << "the latest press wins";
  EXPECT_FALSE(bench.engine->take_detected_key()) << "taken";
}

// A crossing by this computer's own pointer whose input cannot be suppressed must not hand the
// pointer over: every click would act on both computers.
TEST(EngineLocalInput, OwnCrossingWithoutSuppressionStaysHereAndReportsOncePerRun) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  const auto locked = platform::PlatformError::rejected("Windows is locked or showing a protected screen");
  // Makes each attempt to switch suppression on fail until it is reset further down.
  bench.capture->suppress_error = locked;
  core::log::ScopedCapture log;
  // Takes the position first and the step second, the reverse of PointerMotion.
  auto push = [&](double x, double dx) { bench.engine->handle_local_input(PointerMotion{dx, 0.0, x, 400.0}, kAt); };

  push(1919.0, 2.0);
  // A failed attempt undoes its own steps: the reset is turned off, capture fails and is switched
  // off, and the reset comes back on. These four entries per attempt are the unit for the counts 4
  // and 8 below.
  EXPECT_EQ(bench.timeline->entries(), (Entries{"reset off", "capture on failed", "capture off", "reset on"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_EQ(log.sink().count("could not suppress local input"), 1U);
  auto outputs = bench.outputs();
  EXPECT_EQ(notices(outputs), (std::vector<EngineOutput::ErrorNotice>{{"input_suppression_failed", locked.message()}}));
  for (const EngineOutput& output : outputs) {
    EXPECT_EQ(output.get_if<HandoffDiagnostic>(), nullptr) << "no leave_sent milestone";
  }
  bench.forget();

  // Pushing on at the edge does not try again within the second.
  for (int i = 0; i < 50; ++i) push(1919.0, 2.0);
  // The clock has not moved during the fifty pushes, so the wait of one second is still running.
  EXPECT_TRUE(bench.timeline->entries().empty());

  // After a second it tries again; still failing, it reports nothing new.
  bench.clock.advance(1s);
  push(1919.0, 2.0);
  EXPECT_EQ(bench.timeline->entries().size(), 4U);
  // Leaving the band allows the next try at once.
  push(1900.0, -19.0);
  push(1919.0, 19.0);
  EXPECT_EQ(bench.timeline->entries().size(), 8U);
  EXPECT_TRUE(notices(bench.outputs()).empty());
  // The log gains a line with each attempt, 1 + 1 + 1, whereas the notice is given once for the
  // run.
  EXPECT_EQ(log.sink().count("could not suppress local input"), 3U);
  EXPECT_TRUE(bench.sent->take().empty()) << "no LeaveScreen ever left";

  // Suppression works again: the crossing goes through and ends the run.
  bench.capture->suppress_error.reset();
  // The last failed attempt was made at the current clock time, so without this step the push
  // would still fall inside the wait.
  bench.clock.advance(1s);
  push(1919.0, 2.0);
  ASSERT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  const Messages sent = bench.sent->take();
  ASSERT_EQ(sent.size(), 1U);
  // Taken from the message instead of assumed, because the refusal below has to name the crossing
  // in progress.
  const std::uint64_t crossing = sent[0].get_if<core::msg::LeaveScreen>()->seq;

  // Back here, a new failure is a new run and is reported again.
  bench.engine->handle_peer_message(core::msg::ScreenAck{.seq = crossing, .accepted = false});
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local) << "the refusal of the current crossing";
  bench.capture->suppress_error = locked;
  // Discards the outputs gathered so far, so that the count below covers the new failure alone.
  bench.outputs();
  push(1919.0, 2.0);
  EXPECT_EQ(notices(bench.outputs()).size(), 1U);
}

// The opposite rule to the test above: when it is the peer's pointer that leaves through the
// shared edge, failed suppression does not hold it here, and LeaveScreen is still sent. This
// crossing is noticed by the tick and not by a local motion event.
TEST(EngineLocalInput, ReturnCrossingOfThePeersPointerKeepsSendingWhenSuppressionFails) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.capture->suppress_error = platform::PlatformError::rejected("refused");
  test_engine::push_peer_pointer_past_right_edge(bench);
  bench.mock->place_cursor({1919, 300});
  bench.engine->tick();
  EXPECT_EQ(test_engine::kinds(bench.sent->take()), (std::vector<std::string>{"leave_screen"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
}

TEST(EngineLocalInput, PositionsThatAreNotNumbersNeverReachTheEnginesCursor) {
  EngineBench bench;  // disconnected: motion only follows the cursor
  bench.engine->handle_local_input(PointerMotion{1.0, 1.0, 100.0, 200.0}, kAt);
  // The 100 from the first event must survive. Had the NaN been stored, the comparison below could
  // not succeed, since NaN equals nothing.
  bench.engine->handle_local_input(PointerMotion{1.0, 1.0, kNaN, 200.0}, kAt);
  EXPECT_EQ(test_engine::pointer_view(bench).position, (platform::ScreenPoint{100.0, 200.0}));
}

}  // namespace
}  // namespace brindlepot::app
