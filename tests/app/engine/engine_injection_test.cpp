// The peer's keys and buttons injected here, their release, and the pointer output's reports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "core/base/log.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using core::KeyCode;
using core::MouseButton;
using platform::KeyCall;
using platform::PlatformError;
using test_engine::EngineBench;
using KeyCalls = std::vector<KeyCall>;

const PlatformError kBlocked = PlatformError::rejected("SendInput was blocked.");

std::vector<EngineOutput::ErrorNotice> notices(const std::vector<EngineOutput>& outputs) {
  std::vector<EngineOutput::ErrorNotice> out;
  for (const EngineOutput& output : outputs) {
    if (const auto* notice = output.get_if<EngineOutput::ErrorNotice>()) out.push_back(*notice);
  }
  return out;
}

class EngineInjection : public ::testing::Test {
 protected:
  EngineInjection() { bench.connect(core::Role::Controller, /*peer_is_macos=*/true); }

  platform::MockInjector& injector() { return bench.mock->mock_injector(); }
  Engine& engine() { return *bench.engine; }

  EngineBench bench;
};

TEST_F(EngineInjection, APressOfAnOwedKeyReleasesItFirst) {
  test_engine::owe_key_release(bench, KeyCode::A);
  engine().inject_peer_key(KeyCode::A, true, 0, false);
  EXPECT_EQ(injector().key_calls(), (KeyCalls{{KeyCode::A, false}, {KeyCode::A, true}}));
  EXPECT_EQ(bench.mock->capture_stats()->peer_input_received.load(), 1U);
  EXPECT_TRUE(test_engine::owed_key_releases(bench).empty());
  EXPECT_EQ(test_engine::release_held_for_peer(bench).keys, (KeyCalls{{KeyCode::A, false}}));
}

TEST_F(EngineInjection, AFailedEventStopsTheRestAndOnlyAFailedReleaseIsOwed) {
  engine().inject_peer_key(KeyCode::MetaLeft, true, core::kModifierMeta, false);
  injector().fail_when(platform::key_call(KeyCode::ControlLeft, true), kBlocked, 1);
  engine().inject_peer_key(KeyCode::C, true, core::kModifierMeta, false);
  EXPECT_EQ(injector().key_calls(),
            (KeyCalls{{KeyCode::MetaLeft, true}, {KeyCode::MetaLeft, false}, {KeyCode::ControlLeft, true}}))
      << "C is not injected after its Control failed";
  auto reported = notices(bench.outputs());
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_EQ(reported[0], (EngineOutput::ErrorNotice{"injection_failed", kBlocked.message()}));
  EXPECT_TRUE(test_engine::owed_key_releases(bench).empty()) << "a failed press is not owed";

  injector().fail_when(platform::key_call(KeyCode::X, false), kBlocked, 1);
  engine().inject_peer_key(KeyCode::X, true, 0, false);
  engine().inject_peer_key(KeyCode::X, false, 0, false);
  EXPECT_EQ(notices(bench.outputs()).size(), 1U);
  EXPECT_EQ(bench.mock->capture_stats()->peer_input_received.load(), 4U);
  EXPECT_EQ(test_engine::owed_key_releases(bench), (std::set<KeyCode>{KeyCode::X}));
}

TEST_F(EngineInjection, ButtonsAreInjectedOncePerChangeAndAFailedPressIsForgotten) {
  const core::msg::MouseMotion sample{0, 3, 1000, 0, 4.0, 2.0};
  engine().inject_peer_button(sample, MouseButton::Left, true);
  engine().inject_peer_button(sample, MouseButton::Left, true);
  ASSERT_EQ(bench.output.buttons().size(), 1U);
  EXPECT_EQ(bench.output.buttons()[0].motion, sample);
  EXPECT_TRUE(bench.output.buttons()[0].pressed);

  bench.output.script_button(ButtonOutcome::Failed{kBlocked});
  engine().inject_peer_button(sample, MouseButton::Right, true);
  EXPECT_EQ(notices(bench.outputs()).size(), 1U);
  engine().inject_peer_button(sample, MouseButton::Right, false);
  EXPECT_EQ(bench.output.buttons().size(), 2U) << "the release of a press that failed is not injected";

  bench.output.script_button(ButtonOutcome::Moved{InjectedMove{700.0, 350.0, 4, 1.0, 0.0, 1000}});
  engine().inject_peer_button(sample, MouseButton::Left, false);
  EXPECT_TRUE(test_engine::release_held_for_peer(bench).buttons.empty()) << "neither the failed nor the released";
  EXPECT_EQ(test_engine::pointer_view(bench).position, (platform::ScreenPoint{700.0, 350.0}));
}

TEST_F(EngineInjection, ReleaseAllLetsGoOfEachKeyOnceAndOwesTheOnesThatFail) {
  core::log::ScopedCapture log;
  engine().release_peer_inputs();
  EXPECT_FALSE(log.sink().contains("released every input held on the peer's behalf")) << "nothing was held";

  engine().inject_peer_key(KeyCode::ControlRight, true, core::kModifierControl, false);
  engine().inject_peer_key(KeyCode::A, true, core::kModifierControl, false);
  engine().inject_peer_button(core::msg::MouseMotion{}, MouseButton::Middle, true);
  injector().clear_log();
  bench.output.clear();
  injector().fail_when(platform::key_call(KeyCode::A, false), kBlocked, 1);

  engine().release_peer_inputs();
  EXPECT_EQ(injector().key_calls(), (KeyCalls{{KeyCode::A, false}, {KeyCode::ControlLeft, false}}))
      << "Control was injected as a modifier and recorded as held: released once";
  EXPECT_TRUE(log.sink().contains("failed to release a key"));
  bool counted = false;
  for (const auto& event : log.sink().events()) {
    if (event.message != "released every input held on the peer's behalf") continue;
    counted = true;
    EXPECT_EQ(*event.field("keys"), core::log::FieldValue(std::uint64_t{2}));
    EXPECT_EQ(*event.field("buttons"), core::log::FieldValue(std::uint64_t{1}));
  }
  EXPECT_TRUE(counted);
  ASSERT_EQ(bench.output.buttons().size(), 1U);
  EXPECT_EQ(bench.output.buttons()[0].button, MouseButton::Middle);
  EXPECT_FALSE(bench.output.buttons()[0].pressed);
  const test_engine::HeldForPeer again = test_engine::release_held_for_peer(bench);
  EXPECT_TRUE(again.keys.empty());
  EXPECT_TRUE(again.buttons.empty());
  EXPECT_EQ(test_engine::owed_key_releases(bench), (std::set<KeyCode>{KeyCode::A}));
}

TEST_F(EngineInjection, OneDrainHandlesEveryWaitingReportInOrder) {
  bench.output.push_event(PointerOutputEvent::Recovered{3});
  bench.output.push_event(PointerOutputEvent::InjectionFailed{kBlocked});
  bench.output.push_event(PointerOutputEvent::Moved{InjectedMove{12.5, 40.25, 9, 1.0, 0.0, 0}});
  core::log::ScopedCapture log;
  engine().check_injection_health();

  const auto events = log.sink().events();
  ASSERT_GE(events.size(), 2U);
  EXPECT_EQ(events[0].message, "input injection recovered after a temporary platform rejection");
  EXPECT_EQ(*events[0].field("failed_attempts"), core::log::FieldValue(std::uint64_t{3}));
  EXPECT_EQ(events[1].message, "input injection failed");
  EXPECT_EQ(notices(bench.outputs()).size(), 1U);
  EXPECT_FALSE(engine().motion_injector().try_next_event());
  EXPECT_EQ(test_engine::pointer_view(bench).position, (platform::ScreenPoint{12.5, 40.25}));
}

}  // namespace
}  // namespace brindlepot::app
