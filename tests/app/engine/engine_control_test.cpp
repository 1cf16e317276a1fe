// Transitions of pointer ownership, their effects and the return crossing of injected motion.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using core::ControlEvent;
using core::ControlState;
using core::ScreenEdge;
using test_engine::EngineBench;
using Entries = std::vector<std::string>;

// Keeps the order in which the engine reported them, so tests can index milestones by position.
std::vector<HandoffDiagnostic> diagnostics(const std::vector<EngineOutput>& outputs) {
  std::vector<HandoffDiagnostic> out;
  for (const EngineOutput& output : outputs) {
    if (const auto* diagnostic = output.get_if<HandoffDiagnostic>()) out.push_back(*diagnostic);
  }
  return out;
}

std::vector<EngineOutput::ControlChanged> changes(const std::vector<EngineOutput>& outputs) {
  std::vector<EngineOutput::ControlChanged> out;
  for (const EngineOutput& output : outputs) {
    if (const auto* changed = output.get_if<EngineOutput::ControlChanged>()) out.push_back(*changed);
  }
  return out;
}

TEST(EngineControl, ConnectResetsPlayoutAroundTheStartingStateOfEachRole) {
  EngineBench controller;
  // Called on the engine directly, because bench.connect() hands over a timeline that is already
  // empty and would hide the entries checked here.
  controller.engine->on_connected(false);
  EXPECT_EQ(controller.engine->control_state(), ControlState::Local);
  // Both roles stop playout before touching capture. The controller starts Local, so its own input
  // is let through and playout starts again. The receiver starts Remote: its local input is
  // suppressed and playout stays off until the pointer comes to it.
  EXPECT_EQ(controller.timeline->entries(), (Entries{"reset off", "capture off", "reset on"}));

  EngineBench receiver;
  // The role has to be set before connecting, as it decides the starting state.
  receiver.engine->set_role(core::Role::Receiver);
  receiver.engine->on_connected(false);
  EXPECT_EQ(receiver.engine->control_state(), ControlState::Remote);
  EXPECT_EQ(receiver.timeline->entries(), (Entries{"reset off", "capture on"}));
}

TEST(EngineControl, AnEventThatKeepsTheStateRunsNoResetAndReportsNoChange) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  // The controller is already Local after connecting, so a second Connected event leads to the
  // state it is in. Rerunning the effects would interrupt playout for nothing.
  bench.engine->apply_control_event(ControlEvent::Connected{true});
  EXPECT_TRUE(bench.timeline->entries().empty());
  EXPECT_TRUE(bench.outputs().empty());

  // A refused event changes nothing and is only logged.
  core::log::ScopedCapture log;
  bench.engine->apply_control_event(ControlEvent::LocalEntryApplied{});
  EXPECT_TRUE(log.sink().contains("rejected state event"));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_TRUE(bench.outputs().empty());
}

TEST(EngineControl, OutboundCrossingStopsPlayoutFirstThenSuppressesAndSendsLeaveScreen) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  // Taken before the event. The bench's clock does not advance during it, so the milestone and the
  // open handoff can be compared with this value exactly.
  const std::uint64_t t0 = core::unix_time_us(bench.clock);

  bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.25});

  // Playout stops before local input is suppressed, so injected motion no longer moves the pointer
  // while it is being handed over. The peer is told last, once this side is ready.
  EXPECT_EQ(bench.timeline->entries(), (Entries{"reset off", "capture on", "send leave_screen"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  const auto sent = bench.sent->take();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0], core::Message(core::msg::LeaveScreen{.seq = 1, .edge = ScreenEdge::Right, .y_ratio = 0.25}));
  ASSERT_EQ(bench.output.resets().size(), 1U);
  EXPECT_FALSE(bench.output.resets()[0].activate);

  const auto outputs = bench.outputs();
  EXPECT_EQ(changes(outputs).size(), 1U);
  const auto milestones = diagnostics(outputs);
  ASSERT_EQ(milestones.size(), 1U);
  EXPECT_EQ(milestones[0].phase, HandoffPhase::LeaveSent);
  EXPECT_EQ(milestones[0].direction, HandoffDirection::Outbound);
  EXPECT_EQ(milestones[0].sequence, 1U);
  EXPECT_EQ(milestones[0].edge, ScreenEdge::Right);
  EXPECT_EQ(milestones[0].entry_y_ratio, 0.25);
  EXPECT_EQ(milestones[0].recorded_at_unix_us, t0);

  // The peer's acceptance moves the state from TransitioningToRemote to Remote. Playout is off in
  // both, so the single reset of the crossing has to be the only one.
  bench.engine->apply_control_event(ControlEvent::RemoteAcceptedEntry{});
  EXPECT_TRUE(bench.engine->test_drive().crossed_over);
  EXPECT_EQ(bench.output.resets().size(), 1U) << "no playout reset between two remote states";
  // The handoff stays open after the acceptance, still with the sequence, time, ratio and edge of
  // the crossing.
  EXPECT_EQ(test_engine::open_outbound_handoff(bench, 1), (HandoffTrace{1, t0, 0.25, ScreenEdge::Right}));
}

TEST(EngineControl, EachCrossingToThePeerStartsTheMotionTargetAfresh) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  // Pushing right at x 1919, the last column of a 1920 wide screen, starts the first crossing,
  // which has sequence 1. The EnterScreen below answers with that sequence and so completes it.
  bench.engine->handle_local_input(platform::PointerMotion{2.0, 0.0, 1919.0, 500.0}, 0);
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = 1, .entry = {ScreenEdge::Left, 0.5}});
  ASSERT_EQ(bench.engine->control_state(), ControlState::Remote);
  // The running sums that forwarded motion carries show the engine's motion target.
  const auto last_target = [&bench] {
    // Empties the sent messages and keeps the last motion among them, so each call sees only what
    // was sent since the previous one. With no motion sent it gives nullopt.
    std::optional<MotionTarget> target;
    for (const core::Message& message : bench.sent->take()) {
      if (const auto* motion = message.get_if<core::msg::MouseMotion>()) {
        target = MotionTarget{motion->target_dx, motion->target_dy};
      }
    }
    return target;
  };
  bench.sent->take();
  bench.engine->handle_local_input(platform::PointerMotion{5.0, 7.0, 1919.0, 500.0}, 0);
  ASSERT_NE(last_target(), MotionTarget{});
  // The peer hands the pointer back, which ends the first stay. The sums it built up must not
  // survive into the next one.
  bench.engine->handle_peer_message(core::msg::LeaveScreen{.seq = 1, .edge = ScreenEdge::Left, .y_ratio = 0.5});
  ASSERT_EQ(bench.engine->control_state(), ControlState::Local);

  bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.25});
  const std::vector<core::Message> sent = bench.sent->take();
  ASSERT_FALSE(sent.empty());
  const auto* leave = sent.back().get_if<core::msg::LeaveScreen>();
  ASSERT_NE(leave, nullptr);
  // The sequence is read from the LeaveScreen just sent, since the second crossing has a new one
  // and the answer has to match it.
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = leave->seq, .entry = {ScreenEdge::Left, 0.25}});
  ASSERT_EQ(bench.engine->control_state(), ControlState::Remote);
  bench.sent->take();
  bench.engine->handle_local_input(platform::PointerMotion{1.0, 2.0, 1919.0, 500.0}, 0);
  // If the sums of the first stay had carried over, 5 + 1 and 7 + 2 would give a target of 6, 9.
  EXPECT_EQ(last_target(), (MotionTarget{1.0, 2.0})) << "the sums start from nothing";
}

TEST(EngineControl, RefusedEntryRestartsPlayoutAfterLocalInputIsBack) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5});
  // Drops what the crossing itself recorded, so the entries below are those of the refusal alone.
  bench.forget();

  bench.engine->apply_control_event(ControlEvent::RemoteRejectedEntry{});
  // The mirror image of the outbound order: local input comes back first and playout starts after
  // it.
  EXPECT_EQ(bench.timeline->entries(), (Entries{"capture off", "reset on"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_FALSE(bench.engine->test_drive().came_back) << "the pointer never reached the peer";
}

TEST(EngineControl, FailedSuppressionWarnsOnceAndStillSendsLeaveScreenUnlessTheCallerStops) {
  const auto locked = platform::PlatformError::rejected("Windows is locked or showing a protected screen");
  {
    EngineBench bench;
    bench.connect(core::Role::Controller);
    // Makes the capture refuse to suppress local input, as when a protected screen is showing.
    bench.capture->suppress_error = locked;
    core::log::ScopedCapture log;
    // By default a failed suppression is only a warning: the call still succeeds and the remaining
    // effects run, so the peer gets its LeaveScreen.
    EXPECT_TRUE(bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5}));
    EXPECT_EQ(log.sink().count("could not suppress local input"), 1U);
    EXPECT_EQ(bench.timeline->entries(), (Entries{"reset off", "capture on failed", "send leave_screen"}));
  }
  {
    EngineBench bench;
    bench.connect(core::Role::Controller);
    bench.capture->suppress_error = locked;
    const auto result = bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5},
                                                          OnFailedSuppression::Stop);
    // With Stop, the effects after the failed one are dropped and the platform's error is handed
    // to the caller. The peer was never told, so it cannot answer, and the engine would stay in
    // its transitional state until the caller acts.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), locked);
    EXPECT_EQ(bench.timeline->entries(), (Entries{"reset off", "capture on failed"}));
    // The transition stands; the caller takes the pointer back.
    EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
    // RemoteRejectedEntry is how the caller undoes the crossing: it brings the state back to Local
    // and also closes the handoff that the crossing had opened.
    bench.engine->apply_control_event(ControlEvent::RemoteRejectedEntry{});
    EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
    EXPECT_FALSE(test_engine::open_outbound_handoff(bench, 1));
  }
}

TEST(EngineControl, PeerExitPlacesThePointerAtTheEntryAndAnswersWithEnterScreen) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  const std::uint64_t t0 = core::unix_time_us(bench.clock);

  // The pointer left the peer through its left edge, so it enters here on the right. With an inset
  // of 1 on a 1920 by 1080 screen, ratio 0.5 gives x = 1919 - 1 = 1918 and y = 0.5 * 1079 = 539.5.
  bench.engine->take_peer_exit(core::msg::LeaveScreen{.seq = 7, .edge = ScreenEdge::Left, .y_ratio = 0.5});

  // The pointer is placed before playout starts, so playout begins from the entry and not from the
  // old position. EnterScreen goes out only when both are done, and local input is released last
  // of all.
  EXPECT_EQ(bench.timeline->entries(),
            (Entries{"reset off", "send release_all_inputs", "warp", "reset on", "send enter_screen", "capture off"}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  // Motion stamped with the sequence of the exit is accepted, which shows that the engine took
  // over that sequence.
  EXPECT_EQ(bench.engine->handle_peer_motion(core::msg::MouseMotion{.handoff_sequence = 7}),
            PeerMotionOutcome::Submitted);
  EXPECT_TRUE(bench.engine->test_drive().came_back);
  const auto sent = bench.sent->take();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[1], core::Message(core::msg::EnterScreen{.seq = 7, .entry = {ScreenEdge::Right, 0.5}}));
  const auto resets = bench.output.resets();
  // The first reset stops playout and the second starts it again at the entry point.
  ASSERT_EQ(resets.size(), 2U);
  EXPECT_TRUE(resets[1].activate);
  EXPECT_EQ(resets[1].position, (platform::ScreenPoint{1918.0, 539.5})) << "playout starts at the entry point";

  const auto outputs = bench.outputs();
  // Two changes, because the state passes through an intermediate one between Remote and Local.
  EXPECT_EQ(changes(outputs).size(), 2U);
  const auto milestones = diagnostics(outputs);
  ASSERT_EQ(milestones.size(), 4U);
  EXPECT_EQ(milestones[0].phase, HandoffPhase::LeaveReceived);
  EXPECT_EQ(milestones[1].phase, HandoffPhase::EntryWarpCompleted);
  EXPECT_EQ(milestones[2].phase, HandoffPhase::EnterSent);
  EXPECT_EQ(milestones[3].phase, HandoffPhase::ResumeLocalCompleted);
  // Each milestone carries the local entry edge, Right, not the Left of the peer's message, so all
  // four describe one handoff in the same terms.
  for (const HandoffDiagnostic& milestone : milestones) {
    EXPECT_EQ(milestone.direction, HandoffDirection::Inbound);
    EXPECT_EQ(milestone.sequence, 7U);
    EXPECT_EQ(milestone.edge, ScreenEdge::Right);
    EXPECT_EQ(milestone.entry_y_ratio, 0.5);
    EXPECT_EQ(milestone.recorded_at_unix_us, t0);
  }
  EXPECT_EQ(milestones[1].expected_position, (HandoffPoint{1918.0, 539.5}));
  EXPECT_EQ(milestones[1].observed_position, (HandoffPoint{1918.0, 539.0})) << "the system cursor is whole pixels";
  EXPECT_EQ(milestones[1].success, true);
  EXPECT_EQ(milestones[3].success, true);
  EXPECT_EQ(milestones[3].suppressing_after, false);
  EXPECT_TRUE(milestones[3].operation_duration_us);
}

TEST(EngineControl, PeerExitOutsideRemoteIsRefusedYetRemembersItsSequence) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->take_peer_exit(core::msg::LeaveScreen{.seq = 4, .edge = ScreenEdge::Left, .y_ratio = 0.5});
  // The pointer is already Local here, so there is nothing to take over. The peer gets a refusing
  // ScreenAck with its own sequence in place of an EnterScreen.
  EXPECT_EQ(bench.sent->take(), (std::vector<core::Message>{core::msg::ScreenAck{.seq = 4, .accepted = false}}));
  // The sequence is remembered although the exit was refused, so motion that the peer stamps with
  // 4 is still submitted and not dropped as belonging to another handoff.
  EXPECT_EQ(bench.engine->handle_peer_motion(core::msg::MouseMotion{.handoff_sequence = 4}),
            PeerMotionOutcome::Submitted);
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  // No inbound handoff was started: the next local motion reports no first motion of one.
  bench.engine->handle_local_input(platform::PointerMotion{1.0, 0.0, 500.0, 500.0}, 0);
  EXPECT_TRUE(bench.outputs().empty());
}

TEST(EngineControl, FailedEntryWarpStillMovesTheEnginesCursorAndReportsTheFailure) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  // Only the system call fails. The rest of the entry has to run as usual, since the pointer has
  // already left the peer.
  bench.capture->warp_error = platform::PlatformError::os("SetCursorPos failed");
  core::log::ScopedCapture log;
  bench.engine->take_peer_exit(core::msg::LeaveScreen{.seq = 2, .edge = ScreenEdge::Left, .y_ratio = 0.0});

  EXPECT_TRUE(log.sink().contains("could not warp the pointer"));
  const auto milestones = diagnostics(bench.outputs());
  ASSERT_GE(milestones.size(), 2U);
  EXPECT_EQ(milestones[1].phase, HandoffPhase::EntryWarpCompleted);
  EXPECT_EQ(milestones[1].success, false);
  // With no successful warp there is no observed position to report, so the field stays empty
  // instead of repeating the expected one.
  EXPECT_FALSE(milestones[1].observed_position);
  // The engine keeps a pointer position of its own and sets it to the entry whatever the system
  // did, so later motion is counted from there.
  EXPECT_EQ(test_engine::pointer_view(bench).position, (platform::ScreenPoint{1918.0, 0.0}));
  // One pixel inside the edge with no push counted: the first pixel outward only reaches it.
  EXPECT_EQ(test_engine::push_until_return_crossing(bench, 1919.0, 1.0).pushed_px, 13.0);
}

struct WarpCase {
  std::string name;
  platform::DisplayMetrics display;
  // Distance in pixels that the pointer is kept away from the entry edge. It may be larger than
  // the screen, and the result is then held on the screen.
  double inset;
  ScreenEdge edge;
  double y_ratio;
  platform::ScreenPoint expected;
};

class EntryWarp : public ::testing::TestWithParam<WarpCase> {};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// WarpCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const WarpCase& warp, std::ostream* out) {
  *out << warp.name;
}

TEST_P(EntryWarp, LandsInsetFromTheEdgeAndOnTheScreen) {
  EngineConfig config = test_engine::default_config();
  config.entry_inset_px = GetParam().inset;
  platform::MockPlatformOptions options;
  options.display = GetParam().display;
  EngineBench bench(config, options);
  // The effect is run directly, past the state machine, so the bench needs neither a connection
  // nor a role.
  bench.engine->run_effect(core::ControlEffect::WarpToEntry{GetParam().edge, GetParam().y_ratio});
  ASSERT_EQ(bench.capture->warps.size(), 1U);
  EXPECT_EQ(bench.capture->warps[0], GetParam().expected);
  // The system's pointer and the engine's own position have to agree, or the next motion would be
  // counted from the wrong place.
  EXPECT_EQ(test_engine::pointer_view(bench).position, GetParam().expected);
}

constexpr platform::DisplayMetrics kFullHd{1920.0, 1080.0, 1.0};

// Positions run from 0 to size - 1. A ratio of 1.3 is held at the bottom row, 1079, and -0.2 at
// the top row, 0. An inset of 5000 would give 1919 - 5000, which is held at 0. On a one-pixel
// screen 0 is the only position. The names become part of the test names, so they must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Effects, EntryWarp,
    ::testing::Values(WarpCase{"RightMiddle", kFullHd, 1.0, ScreenEdge::Right, 0.5, {1918.0, 539.5}},
                      WarpCase{"LeftBelowTheBottom", kFullHd, 1.0, ScreenEdge::Left, 1.3, {1.0, 1079.0}},
                      WarpCase{"LeftAboveTheTop", kFullHd, 1.0, ScreenEdge::Left, -0.2, {1.0, 0.0}},
                      WarpCase{"InsetWiderThanTheScreen", kFullHd, 5000.0, ScreenEdge::Right, 0.0, {0.0, 0.0}},
                      WarpCase{"OnePixelScreen", {1.0, 1.0, 1.0}, 1.0, ScreenEdge::Left, 0.7, {0.0, 0.0}}),
    [](const ::testing::TestParamInfo<WarpCase>& info) { return info.param.name; });

TEST(EngineControl, ParkPutsThePointerAtTheCentreEvenWhenTheSystemRefuses) {
  EngineBench bench;
  bench.capture->warp_error = platform::PlatformError::os("SetCursorPos failed");
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->run_effect(core::ControlEffect::ParkPointer{});
  // The centre is half of the full size, 1920 / 2 and 1080 / 2, whereas an entry is scaled over
  // the last pixel, 1919 and 1079.
  EXPECT_EQ(bench.capture->warps, (std::vector<platform::ScreenPoint>{{960.0, 540.0}}));
  EXPECT_EQ(test_engine::pointer_view(bench).position, (platform::ScreenPoint{960.0, 540.0}));
  EXPECT_TRUE(log.sink().contains("could not park the pointer"));
}

// Injected moves (x after the move, applied dx) and the push counted after each.
struct PushCase {
  std::string name;
  double start_x;
  std::vector<std::pair<double, double>> moves;
  // One value for each move, in pixels. Those of moves that end outside the band or come once the
  // crossing is pending are not compared, but they must be there to keep the indices in step.
  std::vector<double> accumulated;
  int pending_from;  // index of the move that sets the return crossing, -1 for none
};

class ReturnEdgePush : public ::testing::TestWithParam<PushCase> {};

void PrintTo(const PushCase& push, std::ostream* out) {
  *out << push.name;
}

TEST_P(ReturnEdgePush, CountsOnlyThePushBeyondTheEdgeLine) {
  // Each prefix of the moves on a bench of its own: the probes change what they look at.
  const auto after_moves = [this](std::size_t count, const std::function<void(EngineBench&)>& look) {
    EngineBench bench;  // shared edge right, 1920 wide, threshold 12
    // Sets the starting position before connecting, since the first move is measured from it.
    test_engine::follow_cursor_to(bench, {GetParam().start_x, 500.0});
    bench.connect(core::Role::Controller);
    for (std::size_t i = 0; i < count; ++i) {
      const auto [x, dx] = GetParam().moves[i];
      bench.engine->on_injected_position(InjectedMove{x, 500.0, i + 1, dx, 0.0, 0});
    }
    // Enough push only makes the crossing pending. It is sent when the system cursor is at the
    // edge too, so the state has to stay Local throughout.
    EXPECT_EQ(bench.engine->control_state(), ControlState::Local) << "the system cursor is still mid-screen";
    look(bench);
  };
  for (std::size_t i = 0; i < GetParam().moves.size(); ++i) {
    // Once set, the crossing is expected to stay pending for each later move of the case; -1 means
    // that it is never set.
    const bool pending = GetParam().pending_from >= 0 && static_cast<int>(i) >= GetParam().pending_from;
    after_moves(i + 1, [&](EngineBench& bench) {
      EXPECT_EQ(test_engine::return_crossing_pending(bench, {1919, 500}), pending) << "move " << i;
    });
    // The push counted so far shows in what is left to push, in whole pixels at the edge.
    const bool in_band = GetParam().moves[i].first >= 1918.0;
    if (pending || !in_band) continue;
    after_moves(i + 1, [&](EngineBench& bench) {
      // The push cannot be read directly, so it is worked out from what is still missing: after a
      // push of 5 the probe needs 7 more pixels, and 12 - 7 = 5.
      EXPECT_EQ(12.0 - test_engine::push_until_return_crossing(bench, 1919.0, 1.0).pushed_px, GetParam().accumulated[i])
          << "move " << i;
    });
  }
}

// In the first case 5 + 5 + 3 = 13 passes the threshold of 12, which sets the crossing and returns
// the count to 0. In the third, 4 of the 10 pixels go from 1915 to the line and 6 count. In the
// last, the 19 pixels from 1900 end exactly on the line, so none count.
INSTANTIATE_TEST_SUITE_P(
    Injected, ReturnEdgePush,
    ::testing::Values(
        PushCase{"ThresholdReachedOnTheThirdPush", 1919.0, {{1919, 5}, {1919, 5}, {1919, 3}}, {5, 10, 0}, 2},
        PushCase{"AStepBackStartsAgain", 1919.0, {{1919, 5}, {1918, -1}, {1919, 5}, {1919, 5}}, {5, 0, 5, 10}, -1},
        PushCase{"OnlyTheMoveBeyondTheLineCounts", 1915.0, {{1919, 10}}, {6}, -1},
        PushCase{"LeavingTheBandForgetsThePush", 1919.0, {{1919, 8}, {1900, -19}, {1919, 19}}, {8, 0, 0}, -1}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

TEST(EngineControl, ReturnCrossingWaitsForTheSystemCursorToReachTheEdge) {
  EngineBench bench;
  test_engine::follow_cursor_to(bench, {1919.0, 300.0});
  bench.connect(core::Role::Controller);
  bench.mock->place_cursor({1917, 300});  // 2 px short of the band
  // Three pushes of 5 make 15, past the threshold of 12, so the crossing is pending while the
  // system cursor is still at 1917.
  for (int i = 0; i < 3; ++i) bench.engine->on_injected_position(InjectedMove{1919.0, 300.0, 1, 5.0, 0.0, 0});

  bench.engine->tick();
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  // The cursor is at the edge for the next tick but cannot be queried. An unknown position must
  // neither send the crossing nor withdraw it.
  bench.mock->desktop().fail_cursor(platform::PlatformError::os("GetCursorPos failed"));
  bench.mock->place_cursor({1918, 300});
  bench.engine->tick();
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  bench.mock->desktop().fail_cursor(std::nullopt);
  bench.mock->place_cursor({1918, 300});

  // Pending all along, through the failed query: the cursor now at the edge sends it.
  core::log::ScopedCapture log;
  bench.engine->tick();
  EXPECT_TRUE(log.sink().contains("the Windows cursor reached the return edge"));
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  const auto sent = bench.sent->take();
  ASSERT_EQ(sent.size(), 1U);
  const auto* leave = sent[0].get_if<core::msg::LeaveScreen>();
  ASSERT_NE(leave, nullptr);
  // The ticks that did not send anything used up no sequence.
  EXPECT_EQ(leave->seq, 1U);
  EXPECT_EQ(leave->edge, ScreenEdge::Right);
  // The ratio is taken over the last row, 1079, matching the way an entry is scaled back to a
  // position on the other side. The tolerance only allows for floating-point rounding.
  EXPECT_NEAR(leave->y_ratio, 300.0 / 1079.0, 1e-12);
}

TEST(EngineControl, AMoveAwayFromTheEdgeOrAChangeOfStateWithdrawsTheReturnCrossing) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  test_engine::push_peer_pointer_past_right_edge(bench);
  // Half a pixel inward is enough to withdraw the crossing, although x is still 1919: the
  // direction of the move decides, not the position.
  bench.engine->on_injected_position(InjectedMove{1919.0, 300.0, 1, -0.5, 0.0, 0});
  EXPECT_FALSE(test_engine::return_crossing_pending(bench));

  test_engine::push_peer_pointer_past_right_edge(bench);
  // The emergency takes the state out of Local, and the pending crossing has to go with it.
  // Otherwise the pointer could leave for the peer right after the user had called it back.
  bench.engine->apply_control_event(ControlEvent::EmergencyRelease{});
  bench.sent->take();
  EXPECT_FALSE(test_engine::return_crossing_pending(bench));
  // Nor does it wait to go once the pointer is back in local hands.
  bench.engine->apply_control_event(ControlEvent::ClearEmergency{});
  ASSERT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_FALSE(test_engine::return_crossing_pending(bench));
}

}  // namespace
}  // namespace brindlepot::app
