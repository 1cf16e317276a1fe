// The peer's messages: which are taken in which state and handoff, what the handoff messages do
// to pointer ownership, and the safety and emergency codes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "core/base/log.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using core::ControlState;
using core::ScreenEdge;
using test_engine::EngineBench;
using Entries = std::vector<std::string>;
using Messages = std::vector<core::Message>;

std::size_t ignored(const core::log::CaptureSink& sink, std::string_view kind) {
  std::size_t count = 0;
  for (const core::log::Event& event : sink.events()) {
    if (event.message != "engine ignored a message") continue;
    const auto* field = event.field("kind");
    if (field != nullptr && std::get<std::string>(*field) == kind) ++count;
  }
  return count;
}

core::msg::Status status(std::string code) {
  return core::msg::Status{.level = core::StatusLevel::Warning, .code = std::move(code), .message = "m"};
}

// Local: this computer's own devices drive the pointer here (controller). Here: the peer's devices
// drive it here (receiver, the pointer handed over). Remote: the pointer is on the peer.
enum class Where { Local, Here, Remote, Disconnected };

struct AcceptCase {
  std::string name;
  Where where;
  core::Message message;
  bool taken;
  std::function<void(EngineBench&)> prepare = {};
};

void PrintTo(const AcceptCase& accept, std::ostream* out) {
  *out << accept.name;
}

class Acceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(Acceptance, TakesPeerInputOnlyWhileThePointerIsHereAndFromTheCurrentHandoff) {
  EngineBench bench;
  if (GetParam().where == Where::Here) {
    bench.take_pointer_from_peer();
  } else if (GetParam().where != Where::Disconnected) {
    bench.connect(GetParam().where == Where::Local ? core::Role::Controller : core::Role::Receiver);
  }
  if (GetParam().prepare) GetParam().prepare(bench);
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(GetParam().message);
  EXPECT_EQ(ignored(log.sink(), GetParam().message.kind_name()), GetParam().taken ? 0U : 1U);
  if (!GetParam().taken) {
    EXPECT_TRUE(bench.sent->take().empty());
    EXPECT_TRUE(bench.mock->mock_injector().calls().empty());
    EXPECT_TRUE(bench.output.buttons().empty());
  }
}

const core::Message kMotion = core::msg::MouseMotion{.handoff_sequence = 0, .sequence = 1, .target_dx = 1.0};
const core::Message kButton = core::msg::MouseButton{.button = core::MouseButton::Left, .pressed = true};
const core::Message kScroll = core::msg::Scroll{.dx = 0.0, .dy = 1.0};
const core::Message kAction = core::msg::KeyboardAction{.action = core::KeyboardAction::Mute, .handoff_sequence = 0};
const core::Message kKey = core::msg::Key{.key = core::KeyCode::A, .pressed = true};

INSTANTIATE_TEST_SUITE_P(
    PeerMessages, Acceptance,
    ::testing::Values(
        AcceptCase{"MotionLocal", Where::Local, kMotion, true},
        AcceptCase{"MotionHere", Where::Here, kMotion, true},
        AcceptCase{"MotionRemote", Where::Remote, kMotion, false},
        AcceptCase{"ButtonHere", Where::Here, kButton, true},
        AcceptCase{"ButtonLocal", Where::Local, kButton, false},
        AcceptCase{"ButtonDisconnected", Where::Disconnected, kButton, false},
        AcceptCase{"ScrollHere", Where::Here, kScroll, true},
        AcceptCase{"ScrollLocal", Where::Local, kScroll, false},
        AcceptCase{"ScrollRemote", Where::Remote, kScroll, false},
        AcceptCase{"ScrollNotANumber", Where::Here,
                   core::msg::Scroll{.dx = std::numeric_limits<double>::quiet_NaN(), .dy = 1.0}, false},
        AcceptCase{"ActionHere", Where::Here, kAction, true},
        AcceptCase{"ActionLocal", Where::Local, kAction, false},
        AcceptCase{"ActionRemote", Where::Remote, kAction, false},
        AcceptCase{"ActionOfAnotherHandoff", Where::Here,
                   core::msg::KeyboardAction{.action = core::KeyboardAction::Mute, .handoff_sequence = 3}, false},
        AcceptCase{"ActionWhileAPeerKeyIsDown", Where::Here, kAction, false,
                   [](EngineBench& bench) {
                     bench.engine->inject_peer_key(core::KeyCode::ShiftLeft, true, 0, false);
                     bench.mock->mock_injector().clear_log();
                   }},
        AcceptCase{"ActionWhileAReleaseIsOwed", Where::Here, kAction, false,
                   [](EngineBench& bench) { test_engine::owe_key_release(bench, core::KeyCode::ControlLeft); }},
        AcceptCase{"KeyHere", Where::Here, kKey, true}, AcceptCase{"KeyLocal", Where::Local, kKey, false},
        AcceptCase{"KeyRemote", Where::Remote, kKey, false},
        AcceptCase{"ReleaseAllRemote", Where::Remote, core::msg::ReleaseAllInputs{}, true},
        AcceptCase{"OfferIsSilent", Where::Local, core::msg::ClipboardOffer{.origin = "aa"}, true},
        AcceptCase{"UnknownStatusCode", Where::Local, status("something_else"), false},
        AcceptCase{"EmergencyCodeInAnotherCase", Where::Local, status("Emergency_Release"), false},
        AcceptCase{"RuntimeMessage", Where::Local, core::msg::Heartbeat{.seq = 1}, false},
        AcceptCase{"SettingsMessage", Where::Remote, core::msg::SharedSettings{}, false}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

TEST(EnginePeerMessages, AcceptedInputReachesTheInjectorAndThePointerOutput) {
  EngineBench bench;
  bench.take_pointer_from_peer();  // inbound generation 0
  bench.engine->handle_peer_message(core::msg::MouseMotion{.handoff_sequence = 0, .sequence = 4, .sent_at_us = 99});
  {
    std::lock_guard lock(bench.output.shared().lock);
    EXPECT_EQ(bench.output.shared().last_sequence, 4U);
    ASSERT_EQ(bench.output.shared().buffer.size(), 1U);
  }
  bench.engine->handle_peer_message(core::msg::MouseButton{.button = core::MouseButton::Right,
                                                           .pressed = true,
                                                           .handoff_sequence = 0,
                                                           .motion_sequence = 4,
                                                           .captured_at_us = 7,
                                                           .target_dx = 2.0,
                                                           .target_dy = 3.0});
  ASSERT_EQ(bench.output.buttons().size(), 1U);
  EXPECT_EQ(bench.output.buttons()[0].motion, (core::msg::MouseMotion{0, 4, 7, 0, 2.0, 3.0}));
  EXPECT_TRUE(bench.engine->test_drive().clicked_across);

  bench.engine->handle_peer_message(core::msg::Key{.key = core::KeyCode::Backspace, .pressed = true});
  EXPECT_FALSE(bench.engine->test_drive().backspace_held);
  bench.engine->handle_peer_message(core::msg::Key{.key = core::KeyCode::Backspace, .pressed = true, .repeat = true});
  EXPECT_TRUE(bench.engine->test_drive().backspace_held);
  EXPECT_EQ(bench.mock->mock_injector().key_calls(),
            (std::vector<platform::KeyCall>{{core::KeyCode::Backspace, true}, {core::KeyCode::Backspace, true}}));
}

TEST(EnginePeerMessages, PointerInputOfAnotherHandoffCountsAsStale) {
  EngineBench bench;
  bench.take_pointer_from_peer();
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(core::msg::MouseMotion{.handoff_sequence = 2, .sequence = 1});
  bench.engine->handle_peer_message(core::msg::MouseButton{.pressed = true, .handoff_sequence = 2});
  EXPECT_TRUE(log.sink().contains("stale reliable motion generation ignored"));
  EXPECT_TRUE(log.sink().contains("stale button generation ignored"));
  EXPECT_EQ(bench.telemetry->snapshot(0).stale_events, 2U);
  EXPECT_TRUE(bench.output.buttons().empty());
  EXPECT_FALSE(bench.engine->test_drive().clicked_across);
  // Scroll and keys are taken from whatever handoff.
  bench.engine->handle_peer_message(core::msg::Key{.key = core::KeyCode::B, .pressed = true});
  EXPECT_EQ(bench.mock->mock_injector().key_calls().size(), 1U);
}

TEST(EnginePeerMessages, EnterScreenOfTheCurrentCrossingCompletesItAndAnOldOneIsStale) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->apply_control_event(core::ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5});
  bench.engine->apply_control_event(core::ControlEvent::RemoteRejectedEntry{});
  bench.engine->apply_control_event(core::ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.25});
  bench.forget();

  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = 1, .entry = {ScreenEdge::Left, 0.5}});
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  ASSERT_EQ(log.sink().count("stale EnterScreen ignored"), 1U);
  const core::log::Event stale = log.sink().events().back();
  EXPECT_EQ(std::get<std::uint64_t>(*stale.field("seq")), 1U);
  EXPECT_EQ(std::get<std::uint64_t>(*stale.field("expected")), 2U);

  bench.clock.advance(std::chrono::milliseconds(3));
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = 2, .entry = {ScreenEdge::Left, 0.25}});
  EXPECT_EQ(bench.engine->control_state(), ControlState::Remote);
  const auto outputs = bench.outputs();
  ASSERT_EQ(outputs.size(), 2U);
  const auto* entered = outputs[0].get_if<HandoffDiagnostic>();
  ASSERT_NE(entered, nullptr);
  EXPECT_EQ(entered->phase, HandoffPhase::EnterReceived);
  EXPECT_EQ(entered->direction, HandoffDirection::Outbound);
  EXPECT_EQ(entered->sequence, 2U);
  EXPECT_EQ(entered->elapsed_us, 3000U);
  EXPECT_EQ(entered->entry_y_ratio, 0.25);

  // A late EnterScreen of the crossing just completed is refused by the state machine only.
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = 2, .entry = {ScreenEdge::Left, 0.25}});
  EXPECT_EQ(bench.engine->control_state(), ControlState::Remote);
  EXPECT_FALSE(test_engine::open_outbound_handoff(bench, 2));
}

TEST(EnginePeerMessages, OnlyARefusalOfTheCurrentCrossingBringsThePointerBack) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->apply_control_event(core::ControlEvent::EdgeCrossedOutbound{ScreenEdge::Right, 0.5});
  core::log::ScopedCapture log(core::log::Level::Debug);

  bench.engine->handle_peer_message(core::msg::ScreenAck{.seq = 1, .accepted = true});
  bench.engine->handle_peer_message(core::msg::ScreenAck{.seq = 0, .accepted = false});
  EXPECT_EQ(bench.engine->control_state(), ControlState::TransitioningToRemote);
  EXPECT_TRUE(log.sink().events().empty());

  bench.engine->handle_peer_message(core::msg::ScreenAck{.seq = 1, .accepted = false});
  EXPECT_TRUE(log.sink().contains("the peer refused control; keeping the pointer here"));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_FALSE(test_engine::open_outbound_handoff(bench, 1));
}

// One decision for the peer's motion, whichever channel brought it.
TEST(EnginePeerMessages, PeerMotionPlaysOutOnlyHereAndOnlyForTheCurrentHandoff) {
  struct Case {
    const char* name;
    core::Role role;
    bool paused;
    std::uint64_t handoff;
    PeerMotionOutcome expected;
    std::uint64_t stale;
  };
  const Case cases[] = {
      {"here, current handoff", core::Role::Controller, false, 0, PeerMotionOutcome::Submitted, 0},
      {"here, an earlier handoff", core::Role::Controller, false, 3, PeerMotionOutcome::Stale, 1},
      {"on the peer", core::Role::Receiver, false, 0, PeerMotionOutcome::NotHere, 0},
      {"paused", core::Role::Controller, true, 0, PeerMotionOutcome::NotHere, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineBench bench;
    bench.connect(c.role);
    if (c.paused) bench.engine->pause_for_safety("test pause");
    const core::msg::MouseMotion motion{.handoff_sequence = c.handoff, .sequence = 1, .target_dx = 2.0};
    EXPECT_EQ(bench.engine->handle_peer_motion(motion), c.expected);
    EXPECT_EQ(bench.telemetry->snapshot(0).stale_events, c.stale);
  }
}

TEST(EnginePeerMessages, LeaveScreenWhileLocalIsRefusedButItsSequenceIsKept) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->handle_peer_message(core::msg::LeaveScreen{.seq = 9, .edge = ScreenEdge::Left, .y_ratio = 0.5});
  EXPECT_EQ(bench.sent->take(), (Messages{core::msg::ScreenAck{.seq = 9, .accepted = false}}));
  EXPECT_EQ(bench.engine->handle_peer_motion(core::msg::MouseMotion{.handoff_sequence = 9}),
            PeerMotionOutcome::Submitted);
  // From now on only motion of handoff 9 plays out.
  EXPECT_EQ(bench.engine->handle_peer_motion(core::msg::MouseMotion{.handoff_sequence = 8}), PeerMotionOutcome::Stale);
}

TEST(EnginePeerMessages, SafetyCodesStartAndEndAPauseThatDropsEverythingElseSilently) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->handle_peer_message(status("input_safety_pause_v1"));
  EXPECT_EQ(bench.engine->safety_pause_reason(), "Sharing was paused for safety on the other computer.");
  bench.engine->handle_peer_message(status("input_safety_pause_v1"));
  bench.forget();

  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(core::msg::MouseMotion{.handoff_sequence = 0, .sequence = 1});
  bench.engine->handle_peer_message(core::msg::Heartbeat{});
  bench.engine->handle_peer_message(status("emergency_handback"));
  EXPECT_TRUE(log.sink().events().empty());
  EXPECT_TRUE(bench.outputs().empty());

  bench.engine->handle_peer_message(
      core::msg::Status{.level = core::StatusLevel::Info, .code = "input_safety_resume_v1"});
  EXPECT_FALSE(bench.engine->paused());
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  for (const auto& [code, message] : test_engine::statuses(bench.sent->take())) {
    EXPECT_NE(code, "input_safety_resume_v1") << "a resume from the peer is not echoed";
  }
}

TEST(EnginePeerMessages, EmergencyReleaseOnlyLetsGoOfWhatWasInjected) {
  EngineBench bench;
  bench.take_pointer_from_peer();
  bench.engine->handle_peer_message(core::msg::Key{.key = core::KeyCode::A, .pressed = true});
  bench.forget();
  core::log::ScopedCapture log;
  bench.engine->handle_peer_message(status("emergency_release"));
  EXPECT_TRUE(log.sink().contains("the peer performed an emergency release"));
  EXPECT_EQ(bench.mock->mock_injector().key_calls(), (std::vector<platform::KeyCall>{{core::KeyCode::A, false}}));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_EQ(bench.outputs(), (std::vector<EngineOutput>{EngineOutput::EmergencyReleaseNotice{}}));
}

TEST(EnginePeerMessages, EmergencyHandbackParksThePointerHereAndRestartsPlayout) {
  for (const bool connected : {true, false}) {
    EngineBench bench;
    if (connected) bench.connect(core::Role::Receiver);  // remote
    bench.engine->handle_peer_message(status("emergency_handback"));
    EXPECT_EQ(bench.engine->control_state(), connected ? ControlState::Local : ControlState::Disconnected);
    EXPECT_EQ(bench.capture->warps.back(), (platform::ScreenPoint{960.0, 540.0}));
    ASSERT_FALSE(bench.output.resets().empty());
    EXPECT_TRUE(bench.output.resets().back().activate);
    EXPECT_EQ(bench.output.resets().back().position, (platform::ScreenPoint{960.0, 540.0}));
    EXPECT_EQ(bench.outputs().back(), EngineOutput(EngineOutput::EmergencyReleaseNotice{}));
  }
}

TEST(EnginePeerMessages, EmergencyReclaimTakesThePointerToThePeer) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->handle_peer_message(status("emergency_reclaim"));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Remote);
  EXPECT_TRUE(bench.mock->mock_capture().is_capturing());
}

}  // namespace
}  // namespace brindlepot::app
