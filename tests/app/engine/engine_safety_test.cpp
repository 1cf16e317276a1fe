// The safety pause, its resume and refusals, the watchdogs of the tick, the emergency release and
// its cool-down, and the start and end of a session.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/log.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::ControlEvent;
using core::ControlState;
using core::KeyCode;
using test_engine::EngineBench;
using test_engine::kinds;
using test_engine::statuses;
using Entries = std::vector<std::string>;
using Statuses = std::vector<std::pair<std::string, std::string>>;

const std::string kPause(kSafetyPauseCode);
const std::string kResume(kSafetyResumeCode);

std::vector<std::string> output_kinds(const std::vector<EngineOutput>& outputs) {
  std::vector<std::string> out;
  for (const EngineOutput& output : outputs) out.emplace_back(output.name());
  return out;
}

TEST(EngineSafety, PauseTellsThePeerReleasesEverythingAndParksAPointerThatWasAway) {
  EngineConfig config = test_engine::default_config();
  config.keyboard.enabled = true;
  config.keyboard.slots[0].action = core::KeyboardAction::Mute;
  EngineBench bench(config);
  bench.connect(core::Role::Receiver);
  core::log::ScopedCapture log;

  bench.engine->pause_for_safety(kPausedFromTray);

  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedFromTray));
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  EXPECT_EQ(bench.timeline->entries(),
            (Entries{"send status", "capture off", "send release_all_inputs", "capture off", "warp"}));
  EXPECT_EQ(statuses(bench.sent->take())[0], std::make_pair(kPause, std::string(kPausedFromTray)));
  EXPECT_TRUE(bench.capture->intercepted.back().empty());
  const auto outputs = bench.outputs();
  EXPECT_EQ(output_kinds(outputs), (std::vector<std::string>{"ControlChanged", "ErrorNotice"}));
  EXPECT_EQ(*outputs[1].get_if<EngineOutput::ErrorNotice>(),
            (EngineOutput::ErrorNotice{kPause, std::string(kPausedFromTray)}));
  EXPECT_EQ(log.sink().count("sharing paused; physical input release requested"), 1U);

  // Later reasons of the same episode change nothing at all.
  log.sink().clear();
  bench.timeline->clear();
  bench.engine->pause_for_safety(kPausedPeerSilent);
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedFromTray));
  EXPECT_TRUE(bench.timeline->entries().empty());
  EXPECT_TRUE(bench.outputs().empty());
  EXPECT_TRUE(log.sink().events().empty());
}

TEST(EngineSafety, PauseGoesOnWhenNativeControlCannotBeRestored) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  bench.capture->resume_error = platform::PlatformError::os("the hook did not answer");
  core::log::ScopedCapture log;
  bench.engine->pause_for_safety(kPausedLeaseExpired);
  EXPECT_TRUE(log.sink().contains("could not fully restore native pointer control during safety pause"));
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  EXPECT_TRUE(bench.engine->paused());
}

TEST(EngineSafety, ResumeIsRefusedWhileSomethingIsStillWrongAndThePeerLearnsWhy) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->pause_for_safety(kPausedPeerSilent);
  bench.forget();

  // An operation of the pointer output stuck in the system.
  bench.output.shared().operation_started_us.store(bench.stamp_now());
  bench.clock.advance(2s);
  EXPECT_FALSE(bench.engine->resume_sharing(true));
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kPause, std::string(kResumeRefusedStuckOperation)}}));
  bench.output.shared().operation_started_us.store(0);

  // A locked or protected desktop.
  bench.mock->set_desktop_available(false);
  EXPECT_FALSE(bench.engine->resume_sharing(true));
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kPause, std::string(kResumeRefusedProtectedDesktop)}}));
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedPeerSilent)) << "the first reason stays";
  bench.mock->set_desktop_available(true);

  // A key release the system still owes.
  test_engine::owe_key_release(bench, KeyCode::A);
  bench.mock->mock_injector().fail_when(platform::key_call(KeyCode::A, false),
                                        platform::PlatformError::rejected("SendInput was blocked."), 1);
  EXPECT_FALSE(bench.engine->resume_sharing(true));
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kPause, std::string(kResumeRefusedOwedReleases)}}));
  EXPECT_TRUE(bench.engine->paused());
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);

  // Healthy again: the owed release goes through and the session starts over.
  EXPECT_TRUE(bench.engine->resume_sharing(true));
  EXPECT_FALSE(bench.engine->paused());
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kResume, std::string(kSafetyResumeMessage)}}));
  EXPECT_TRUE(test_engine::owed_key_releases(bench).empty());
}

TEST(EngineSafety, ResumeOnALockedDesktopPausesAnEngineThatWasNotPaused) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.mock->set_desktop_available(false);
  EXPECT_FALSE(bench.engine->resume_sharing(true));
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedProtectedDesktopOnResume));
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kPause, std::string(kPausedProtectedDesktopOnResume)},
                                                    {kPause, std::string(kResumeRefusedProtectedDesktop)}}));
}

TEST(EngineSafety, ResumeStartsTheSessionAgainFromTheRoleAndNotifiesThePeerOnlyWhenAsked) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  EXPECT_TRUE(bench.engine->resume_sharing(true)) << "not paused and healthy";
  EXPECT_TRUE(bench.sent->take().empty());

  bench.engine->pause_for_safety(kPausedByPeer);
  bench.forget();
  EXPECT_TRUE(bench.engine->resume_sharing(false));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Remote);
  EXPECT_TRUE(statuses(bench.sent->take()).empty()) << "a resume asked by the peer is not echoed";
  const auto outputs = bench.outputs();
  ASSERT_EQ(outputs.size(), 2U);
  EXPECT_EQ(*outputs[0].get_if<EngineOutput::ControlChanged>(),
            (EngineOutput::ControlChanged{ControlState::EmergencyReleased, ControlState::Disconnected}));
  EXPECT_EQ(*outputs[1].get_if<EngineOutput::ControlChanged>(),
            (EngineOutput::ControlChanged{ControlState::Disconnected, ControlState::Remote}));
}

TEST(EngineSafety, StuckOperationCountsFromExactlyTwoSeconds) {
  EXPECT_FALSE(operation_stuck(0, 10'000'000)) << "nothing under way";
  EXPECT_FALSE(operation_stuck(5, 5 + kStuckOperationUs - 1));
  EXPECT_TRUE(operation_stuck(5, 5 + kStuckOperationUs));
  EXPECT_FALSE(operation_stuck(5'000'000, 1)) << "a clock read before the stamp counts as no time";

  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.output.shared().operation_started_us.store(bench.stamp_now());
  bench.clock.advance(std::chrono::microseconds(1'999'999));
  bench.engine->tick();
  EXPECT_FALSE(bench.engine->paused());
  bench.clock.advance(std::chrono::microseconds(1));
  bench.engine->tick();
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedStuckOperation));
}

TEST(EngineSafety, ExpiredCaptureLeasePausesOnTheNextTick) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);  // suppressing: the lease is armed
  bench.engine->tick();
  EXPECT_FALSE(bench.engine->paused());
  bench.clock.advance(2100ms);
  ASSERT_TRUE(bench.mock->mock_capture().watchdog_step());
  bench.engine->tick();
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedLeaseExpired));
}

TEST(EngineSafety, OwedKeyReleasesAreRetriedEveryHundredMillisecondsOnAnUsableDesktop) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  test_engine::owe_key_release(bench, KeyCode::A);
  bench.clock.advance(99ms);
  bench.engine->tick();
  EXPECT_TRUE(bench.mock->mock_injector().key_calls().empty());
  bench.clock.advance(1ms);
  bench.engine->tick();
  EXPECT_EQ(bench.mock->mock_injector().key_calls(), (std::vector<platform::KeyCall>{{KeyCode::A, false}}));
  EXPECT_TRUE(test_engine::owed_key_releases(bench).empty());

  bench.mock->mock_injector().clear_log();
  test_engine::owe_key_release(bench, KeyCode::B);
  bench.mock->set_desktop_available(false);
  bench.clock.advance(500ms);
  bench.engine->tick();
  EXPECT_TRUE(bench.mock->mock_injector().key_calls().empty()) << "never into a locked desktop";
  bench.mock->set_desktop_available(true);
  bench.engine->tick();
  EXPECT_TRUE(test_engine::owed_key_releases(bench).empty());
}

struct ChordCase {
  std::string name;
  core::Role role;
  ControlState before;
  std::string code;
};

class EmergencyChord : public ::testing::TestWithParam<ChordCase> {};

void PrintTo(const ChordCase& chord, std::ostream* out) {
  *out << chord.name;
}

TEST_P(EmergencyChord, TellsThePeerWhoTakesThePointer) {
  EngineBench bench;
  bench.connect(GetParam().role);
  std::uint64_t crossings = 0;
  if (GetParam().before == ControlState::Remote && bench.engine->control_state() == ControlState::Local) {
    bench.engine->apply_control_event(ControlEvent::EdgeCrossedOutbound{core::ScreenEdge::Right, 0.5});
    crossings = 1;
    bench.engine->apply_control_event(ControlEvent::RemoteAcceptedEntry{});
  } else if (GetParam().before == ControlState::Local && bench.engine->control_state() == ControlState::Remote) {
    bench.engine->apply_control_event(ControlEvent::PeerHandedBackPointer{});
  }
  ASSERT_EQ(bench.engine->control_state(), GetParam().before);
  bench.forget();

  bench.engine->handle_emergency_chord();
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{GetParam().code, std::string(kEmergencyStatusMessage)}}));
  const auto outputs = bench.outputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.back(), EngineOutput(EngineOutput::EmergencyReleaseNotice{}));
  EXPECT_FALSE(test_engine::open_outbound_handoff(bench, crossings));
}

INSTANTIATE_TEST_SUITE_P(
    Roles, EmergencyChord,
    ::testing::Values(ChordCase{"ControllerAway", core::Role::Controller, ControlState::Remote, "emergency_reclaim"},
                      ChordCase{"ReceiverHere", core::Role::Receiver, ControlState::Local, "emergency_handback"},
                      ChordCase{"ReceiverAway", core::Role::Receiver, ControlState::Remote, "emergency_release"},
                      ChordCase{"ControllerHere", core::Role::Controller, ControlState::Local, "emergency_release"}),
    [](const ::testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

TEST(EngineSafety, EmergencyReleaseEndsAfterItsCooldownUnlessAPauseCameInBetween) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->handle_emergency_chord();
  bench.outputs();
  bench.clock.advance(2999ms);
  bench.engine->tick();
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  bench.clock.advance(1ms);
  bench.engine->tick();
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);
  const auto outputs = bench.outputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.back(), EngineOutput(EngineOutput::EmergencyCleared{}));

  bench.engine->handle_emergency_chord();
  bench.clock.advance(1s);
  bench.engine->pause_for_safety(kPausedFromTray);
  bench.clock.advance(10s);
  bench.engine->tick();
  EXPECT_EQ(bench.engine->control_state(), ControlState::EmergencyReleased);
  EXPECT_TRUE(bench.engine->resume_sharing(true));
  EXPECT_EQ(bench.engine->control_state(), ControlState::Local);

  EngineConfig config = test_engine::default_config();
  config.emergency_cooldown = core::Duration::zero();
  EngineBench lasting(config);
  lasting.connect(core::Role::Controller);
  lasting.engine->handle_emergency_chord();
  lasting.clock.advance(60s);
  lasting.engine->tick();
  EXPECT_EQ(lasting.engine->control_state(), ControlState::EmergencyReleased) << "a zero cool-down never ends";
}

TEST(EngineSafety, ConnectWhilePausedOnlyRepeatsThePauseToTheNewPeer) {
  EngineBench bench;
  bench.engine->pause_for_safety(kPausedFromTray);
  bench.engine->on_disconnected();
  bench.forget();

  bench.engine->on_connected(true);
  EXPECT_EQ(bench.engine->control_state(), ControlState::Disconnected);
  EXPECT_EQ(bench.timeline->entries(), (Entries{"capture off", "send status"}));
  EXPECT_EQ(statuses(bench.sent->take()), (Statuses{{kPause, std::string(kPausedFromTray)}}));
  EXPECT_TRUE(bench.outputs().empty());
}

TEST(EngineSafety, ConnectRemembersWhatIsOnTheClipboardSoItIsNotSent) {
  EngineBench bench;
  bench.engine->set_clipboard_enabled(false);
  bench.engine->on_connected(false);
  EXPECT_TRUE(test_engine::handled_last(bench, ""))
      << "an empty clipboard counts as the empty text, also with sharing off";

  bench.engine->on_disconnected();
  bench.mock->mock_clipboard().set_text("notes");
  bench.engine->on_connected(false);
  EXPECT_TRUE(test_engine::handled_last(bench, "notes"));

  bench.engine->on_disconnected();
  bench.mock->mock_clipboard().set_text("other");
  bench.mock->mock_clipboard().fail_reads(platform::ClipboardFailure{platform::ClipboardFailure::Kind::Occupied, {}});
  bench.engine->on_connected(false);
  EXPECT_TRUE(test_engine::handled_last(bench, "notes")) << "a failed read keeps it";
}

TEST(EngineSafety, DisconnectFromRemoteParksThePointerAndReleasesLocalInput) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  bench.engine->on_disconnected();
  EXPECT_EQ(bench.engine->control_state(), ControlState::Disconnected);
  EXPECT_EQ(bench.timeline->entries(), (Entries{"reset off", "warp", "capture off"}));
  EXPECT_FALSE(bench.mock->mock_capture().is_capturing());
}

TEST(EngineSafety, PlatformThatStopsAcceptingMovementPausesOnce) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.output.push_event(PointerOutputEvent::StoppedAccepting{});
  bench.engine->tick();
  EXPECT_EQ(bench.engine->safety_pause_reason(), std::string(kPausedMovementRefused));
  bench.forget();
  bench.output.push_event(PointerOutputEvent::StoppedAccepting{});
  bench.engine->tick();
  EXPECT_TRUE(bench.sent->take().empty());
  EXPECT_TRUE(bench.outputs().empty());
}

}  // namespace
}  // namespace brindlepot::app
