/*
 * Runs an engine on a mock platform and checks the behaviour that follows from its settings and
 * from the computer it runs on. The tests act through the engine's own methods and then read what
 * the bench recorded: messages to the peer, key lists given to the capture, and buttons sent to
 * the pointer output. The display and the shared edge cannot be read directly, so helpers push the
 * peer's pointer outward and watch for the crossing that hands it back. For that the engine has to
 * be connected as Controller first. The remaining tests cover intercepted keys across pause and
 * resume, shutdown, and a start that fails.
 */
#include "app/engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "core/base/named_choice.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using core::KeyCode;
using test_engine::default_config;
using test_engine::EngineBench;
using test_engine::kinds;

// Slots that are not listed stay without an action, and every slot keeps its default trigger: slot
// 0 is F1, slot 4 is F5. The slot numbers index the profile directly and must lie within it.
core::KeyboardProfile profile_with(bool enabled, std::vector<std::pair<std::size_t, core::KeyboardAction>> actions) {
  core::KeyboardProfile profile;
  profile.enabled = enabled;
  for (const auto& [slot, action] : actions) profile.slots[slot].action = action;
  return profile;
}

// One layout and configured threshold, with the edge and the push they must lead to. The threshold
// is what goes into the config, expected_threshold the outward pixels after which the pointer
// really crosses.
struct GeometryCase {
  core::ScreenArrangement layout;
  double threshold;
  core::ScreenEdge edge;
  double expected_threshold;
};

class EngineGeometry : public ::testing::TestWithParam<GeometryCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GeometryCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GeometryCase& geometry, std::ostream* out) {
  *out << core::variant_name(geometry.layout) << " threshold " << geometry.threshold;
}

// The push grows in steps of 0.25, which binary floating point holds exactly, so the sum can be
// compared with plain equality: 12 pixels take 48 steps, 1 pixel takes 4. A threshold of 0.2 used
// as it stands would cross on the first step, at 0.25, so the expected 1.0 shows the lower bound
// at work.
TEST_P(EngineGeometry, SharedEdgeFollowsTheLayoutAndThePushIsAtLeastOnePixel) {
  EngineConfig config = default_config();
  config.layout = GetParam().layout;
  config.edge_push_threshold_px = GetParam().threshold;
  EngineBench bench(config);
  // The peer's pointer, at the edge column, pushes outward in quarter pixels until it crosses.
  const bool right = GetParam().edge == core::ScreenEdge::Right;
  test_engine::follow_cursor_to(bench, {right ? 1919.0 : 0.0, 300.0});
  bench.connect(core::Role::Controller);
  const test_engine::ReturnPush push =
      test_engine::push_until_return_crossing(bench, right ? 1919.0 : 0.0, right ? 0.25 : -0.25);
  // The crossing may be missing, so the test has to stop here before the next line reads its edge.
  ASSERT_TRUE(push.leave);
  EXPECT_EQ(push.leave->edge, GetParam().edge);
  EXPECT_EQ(push.pushed_px, GetParam().expected_threshold);
}

// WindowsLeft shares this computer's right edge and MacLeft its left one. NaN has a case of its
// own because comparisons with it are false, so a simple "less than one" check would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Settings, EngineGeometry,
    ::testing::Values(GeometryCase{core::ScreenArrangement::WindowsLeft, 12.0, core::ScreenEdge::Right, 12.0},
                      GeometryCase{core::ScreenArrangement::MacLeft, 0.2, core::ScreenEdge::Left, 1.0},
                      GeometryCase{core::ScreenArrangement::MacLeft, std::numeric_limits<double>::quiet_NaN(),
                                   core::ScreenEdge::Left, 1.0}));

// Both benches get the same mock display of 2560 by 1440, but the second one cannot query it. It
// must fall back to 1920 by 1080 at scale 1, with the pointer in the middle: 960 is half of 1920
// and 540 half of 1080.
TEST(Engine, StartsFromTheDisplayAndCursorOrFromDefaultsWhenThePlatformCannotTell) {
  platform::MockPlatformOptions options;
  options.display = {2560.0, 1440.0, 1.5};
  options.cursor = platform::PixelPoint{100, 200};
  EngineBench known(default_config(), options);
  const test_engine::RecordedReset known_view = test_engine::pointer_view(known);
  EXPECT_EQ(known_view.metrics, (platform::DisplayMetrics{2560.0, 1440.0, 1.5}));
  EXPECT_EQ(known_view.position, (platform::ScreenPoint{100.0, 200.0}));
  EXPECT_EQ(known.engine->control_state(), core::ControlState::Disconnected);

  // Failing queries at construction and at the refresh leave the defaults for the engine's life.
  EngineBench blind(default_config(), options, [](platform::MockAdapter& mock) {
    mock.desktop().fail_display(platform::PlatformError::os("GetSystemMetrics returned no display"));
    mock.desktop().fail_cursor(platform::PlatformError::os("GetCursorPos failed"));
  });
  // This query fails as well, and a failed refresh must leave the metrics already in use alone.
  blind.engine->refresh_display_metrics();
  const test_engine::RecordedReset blind_view = test_engine::pointer_view(blind);
  EXPECT_EQ(blind_view.metrics, (platform::DisplayMetrics{1920.0, 1080.0, 1.0}));
  EXPECT_EQ(blind_view.position, (platform::ScreenPoint{960.0, 540.0}));
  // The edge detector watches the default display too: its last column is the shared edge.
  blind.mock->desktop().fail_cursor(std::nullopt);
  // Only the cursor query works again; the display query still fails. A crossing at column 1919
  // therefore comes from the default width, as the mock display would end at 2559.
  test_engine::follow_cursor_to(blind, {1919.0, 300.0});
  blind.connect(core::Role::Controller);
  EXPECT_TRUE(test_engine::push_until_return_crossing(blind, 1919.0, 1.0).leave);
}

// A crossing begun on the old display must not complete on the new one, where the old edge lies in
// the middle of the screen. After the refresh the shared edge moves from column 1919 to 3839.
TEST(Engine, RefreshInstallsTheNewDisplayAndDropsAPendingReturnCrossing) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  test_engine::push_peer_pointer_past_right_edge(bench);
  {
    // A second bench goes through the same steps without the refresh and shows that the crossing
    // really is pending at this point. Without it the check below would also pass if the push had
    // never started one.
    EngineBench unrefreshed;
    unrefreshed.connect(core::Role::Controller);
    test_engine::push_peer_pointer_past_right_edge(unrefreshed);
    ASSERT_TRUE(test_engine::return_crossing_pending(unrefreshed));
  }
  bench.mock->set_display({3840.0, 2160.0, 2.0});
  bench.engine->refresh_display_metrics();
  EXPECT_FALSE(test_engine::return_crossing_pending(bench, {3839, 300}));
  const test_engine::RecordedReset view = test_engine::pointer_view(bench);
  EXPECT_EQ(view.metrics, (platform::DisplayMetrics{3840.0, 2160.0, 2.0}));
  // The edge detector watches the new display: the old last column is no edge any more.
  EXPECT_FALSE(test_engine::push_until_return_crossing(bench, 1919.0, 1.0).leave);
  EXPECT_TRUE(test_engine::push_until_return_crossing(bench, 3839.0, 1.0).leave);
}

TEST(Engine, InterceptsTheTriggersOfSlotsWithActionsWhileEnabledAndNotPaused) {
  EngineConfig config = default_config();
  // Slot 4 is listed before slot 0, yet F1 is expected before F5: the keys are reported in slot
  // order.
  config.keyboard = profile_with(true, {{4, core::KeyboardAction::Mute}, {0, core::KeyboardAction::VolumeUp}});
  EngineBench bench(config);
  const std::vector<KeyCode> expected{KeyCode::F1, KeyCode::F5};
  ASSERT_FALSE(bench.capture->intercepted.empty());
  EXPECT_EQ(bench.capture->intercepted.back(), expected);

  bench.engine->set_keyboard_profile(profile_with(false, {{1, core::KeyboardAction::Mute}}));
  EXPECT_TRUE(bench.capture->intercepted.back().empty()) << "a disabled profile intercepts nothing";
  bench.engine->set_keyboard_profile(profile_with(true, {}));
  EXPECT_TRUE(bench.capture->intercepted.back().empty()) << "slots without actions intercept nothing";

  bench.engine->set_keyboard_profile(profile_with(true, {{2, core::KeyboardAction::Mute}}));
  EXPECT_EQ(bench.capture->intercepted.back(), std::vector<KeyCode>{KeyCode::F3});
  // Two actions on one key fail validation: the profile and the keys in use stay.
  core::KeyboardProfile duplicate =
      profile_with(true, {{0, core::KeyboardAction::Mute}, {1, core::KeyboardAction::Calculator}});
  // Slot 1 normally answers to F2; moving it to F1 makes it collide with slot 0.
  duplicate.slots[1].trigger = KeyCode::F1;
  // Comparing the number of calls shows that a refused profile does not reach the capture at all.
  // Looking at the last list alone could not tell that from the same list being set again.
  const std::size_t calls = bench.capture->intercepted.size();
  bench.engine->set_keyboard_profile(duplicate);
  EXPECT_EQ(bench.capture->intercepted.size(), calls);
  EXPECT_EQ(bench.engine->intercepted_keys(), std::vector<KeyCode>{KeyCode::F3});

  bench.engine->pause_for_safety("Sharing paused from the Windows tray.");
  EXPECT_TRUE(bench.capture->intercepted.back().empty());
  // A profile set during the pause is kept but not applied to the capture. On resuming, slot 6 of
  // this profile gives F7, not the F3 that was in use before the pause.
  bench.engine->set_keyboard_profile(profile_with(true, {{6, core::KeyboardAction::Mute}}));
  EXPECT_TRUE(bench.capture->intercepted.back().empty()) << "nothing is intercepted while paused";
  EXPECT_TRUE(bench.engine->resume_sharing(false));
  EXPECT_EQ(bench.capture->intercepted.back(), std::vector<KeyCode>{KeyCode::F7});
}

// Shutdown lets go of inputs in two directions: one release_all_inputs message for what the peer
// was told is down, and button releases through the local pointer output for what was injected
// here for the peer. With nothing held it sends nothing, and the engine goes on working
// afterwards, which the second half of the test relies on.
TEST(Engine, ShutdownSendsReleaseAllInputsOnlyWhenSomethingIsForwardedAsHeld) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.engine->shutdown();
  EXPECT_TRUE(bench.sent->take().empty());

  // A key forwarded to the peer after a crossing, and a button injected for the peer.
  bench.engine->handle_local_input(platform::PointerMotion{2.0, 0.0, 1919.0, 500.0}, 0);
  bench.engine->handle_local_input(platform::KeyChanged{.key = KeyCode::A, .pressed = true}, 0);
  bench.engine->inject_peer_button(core::msg::MouseMotion{}, core::MouseButton::Right, true);
  // Drops the records of the crossing, the key and the button press, so that only what shutdown
  // does is compared.
  bench.forget();
  bench.engine->shutdown();
  EXPECT_EQ(kinds(bench.sent->take()), std::vector<std::string>{"release_all_inputs"});
  // What was injected for the peer is let go through the pointer output.
  ASSERT_EQ(bench.output.buttons().size(), 1U);
  EXPECT_EQ(bench.output.buttons()[0].button, core::MouseButton::Right);
  EXPECT_FALSE(bench.output.buttons()[0].pressed);
  // The release carries no motion, so letting go of the button does not also move the pointer.
  EXPECT_FALSE(bench.output.buttons()[0].motion);

  // The previous shutdown cleared the record of held inputs, so a repeated call has nothing left
  // to release.
  bench.engine->shutdown();
  EXPECT_TRUE(bench.sent->take().empty());
}

TEST(Engine, AThreadThatCannotStartFailsConstruction) {
  EngineOptions options;
  // Replaces the step that starts the pointer output with one that fails. Engine::create must then
  // return the error with its message unchanged instead of an engine without pointer output.
  options.start_pointer_output = [](std::shared_ptr<platform::InputInjector>,
                                    std::shared_ptr<core::Telemetry>) -> std::expected<MotionInjector, AppError> {
    return std::unexpected(AppError("could not start the pointer output thread"));
  };
  auto engine = Engine::create(std::make_unique<platform::MockAdapter>(), nullptr, default_config(),
                               std::make_shared<core::Telemetry>(), std::move(options));
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().message(), "could not start the pointer output thread");
}

}  // namespace
}  // namespace brindlepot::app
