#include "platform/mock/mock_adapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/log.h"
#include "platform/mock/recording_capture_sink.h"
#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using namespace std::chrono_literals;
using core::KeyCode;

class MockAdapterFixture : public ::testing::Test {
 protected:
  explicit MockAdapterFixture(MockPlatformOptions options = {}) : adapter(with_clock(options)) {}

  MockPlatformOptions with_clock(MockPlatformOptions options) {
    options.clock = &clock;
    return options;
  }
  void start() { ASSERT_TRUE(adapter.capture().start(sink)); }
  MockCapture& capture() { return adapter.mock_capture(); }

  test::FakeClock clock;
  std::shared_ptr<RecordingCaptureSink> sink = std::make_shared<RecordingCaptureSink>();
  MockAdapter adapter;
};

TEST_F(MockAdapterFixture, StandsInForAWindowsDesktop) {
  EXPECT_EQ(adapter.name(), "mock");
  EXPECT_FALSE(adapter.is_macos());
  auto metrics = adapter.capture().display_metrics();
  ASSERT_TRUE(metrics);
  EXPECT_EQ(*metrics, (DisplayMetrics{1920, 1080, 1.0}));
  EXPECT_EQ(adapter.injector().cursor_position(), (ScreenPoint{960, 540}));
  const auto report = adapter.permissions();
  ASSERT_EQ(report.size(), 1U);
  EXPECT_EQ(report[0].kind, PermissionKind::LowLevelHooks);
  EXPECT_EQ(report[0].state, PermissionState::Granted);
  EXPECT_EQ(report[0].explanation, hook_explanation());
}

TEST_F(MockAdapterFixture, DeniedHooksRefuseToStart) {
  adapter.set_permission(PermissionState::Denied);
  EXPECT_EQ(adapter.permissions()[0].state, PermissionState::Denied);
  auto result = adapter.capture().start(sink);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), PlatformError::permission_denied(std::string(hook_explanation())));
  EXPECT_FALSE(capture().started());
}

TEST_F(MockAdapterFixture, ASecondStartKeepsTheFirstSink) {
  start();
  auto other = std::make_shared<RecordingCaptureSink>();
  ASSERT_TRUE(adapter.capture().start(other));
  capture().press(KeyCode::A);
  EXPECT_EQ(sink->events().size(), 1U);
  EXPECT_TRUE(other->events().empty());
}

TEST_F(MockAdapterFixture, ScriptedKeysGoThroughTheHookDecisions) {
  start();
  adapter.capture().set_intercepted_keys({KeyCode::F5});
  EXPECT_TRUE(capture().press(KeyCode::F5));
  EXPECT_TRUE(capture().press(KeyCode::F5));
  EXPECT_TRUE(capture().release(KeyCode::F5));
  for (KeyCode key : {KeyCode::ControlLeft, KeyCode::AltLeft, KeyCode::ShiftLeft}) EXPECT_FALSE(capture().press(key));
  EXPECT_TRUE(capture().press(KeyCode::Escape));
  EXPECT_TRUE(capture().press(KeyCode::Escape));
  const auto events = sink->take();
  ASSERT_EQ(events.size(), 7U);
  EXPECT_EQ(events[1], CaptureEvent(KeyChanged{KeyCode::F5, true, true, 0}));
  EXPECT_EQ(events[5], CaptureEvent(KeyChanged{KeyCode::ShiftLeft, true, false, 7}));
  EXPECT_EQ(events[6], CaptureEvent(EmergencyChord{}));
  capture().suspend();
  EXPECT_EQ(sink->take(), std::vector<CaptureEvent>{SystemSuspending{}});
}

TEST_F(MockAdapterFixture, CaptureParksTheCursorAndReportsMotionFromThere) {
  start();
  adapter.place_cursor({100, 200});
  // Not capturing: the move reaches the system and the cursor follows it.
  EXPECT_FALSE(capture().move_mouse(5, -3));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{105, 197}));

  ASSERT_TRUE(adapter.capture().set_capture(true));
  EXPECT_TRUE(adapter.capture().is_capturing());
  EXPECT_TRUE(adapter.capture_stats()->suppressing);
  EXPECT_EQ(adapter.cursor(), (PixelPoint{960, 540}));
  EXPECT_TRUE(capture().move_mouse(5, 0));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{960, 540}));
  EXPECT_TRUE(capture().feed(ButtonChanged{core::MouseButton::Left, true}));
  EXPECT_TRUE(capture().feed(WheelScrolled{0, -2}));
  EXPECT_EQ(sink->take(), (std::vector<CaptureEvent>{PointerMotion{5, -3, 105, 197}, PointerMotion{5, 0, 965, 540},
                                                     ButtonChanged{core::MouseButton::Left, true},
                                                     WheelScrolled{0, -2}}));
  ASSERT_TRUE(adapter.capture().set_capture(false));
  EXPECT_FALSE(adapter.capture_stats()->suppressing);
  EXPECT_EQ(adapter.cursor(), (PixelPoint{960, 540}));
}

TEST_F(MockAdapterFixture, PushingPastTheEdgeStillReportsOutwardMotion) {
  start();
  adapter.place_cursor({1918, 500});
  capture().move_mouse(5, 0);
  capture().move_mouse(5, 0);
  EXPECT_EQ(adapter.cursor(), (PixelPoint{1919, 500}));
  EXPECT_EQ(sink->take(),
            (std::vector<CaptureEvent>{PointerMotion{5, 0, 1923, 500}, PointerMotion{5, 0, 1924, 500}}));
}

TEST_F(MockAdapterFixture, ALockedScreenRefusesCapture) {
  adapter.set_desktop_available(false);
  auto result = adapter.capture().set_capture(true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "the platform rejected the operation: Windows is locked or showing a protected screen");
  EXPECT_FALSE(adapter.capture().is_capturing());
  // Nothing is suppressed, so the trace must not say otherwise.
  EXPECT_FALSE(adapter.capture_stats()->suppressing);
  EXPECT_FALSE(adapter.injector().input_desktop_available());
}

TEST_F(MockAdapterFixture, AFailedSwitchOnLeavesNoLeaseBehind) {
  adapter.desktop().fail_display(PlatformError::os("GetSystemMetrics returned no display"));
  ASSERT_FALSE(adapter.capture().set_capture(true));
  EXPECT_FALSE(adapter.capture().is_capturing());
  clock.advance(5s);
  EXPECT_FALSE(capture().watchdog_step());
  EXPECT_FALSE(adapter.capture().renew_lease());
}

TEST_F(MockAdapterFixture, TheWatchdogGivesInputBackWhenTheLeaseIsNotRenewed) {
  core::log::ScopedCapture logs;
  start();
  ASSERT_TRUE(adapter.capture().set_capture(true));
  for (int i = 0; i < 30; ++i) {
    clock.advance(100ms);
    EXPECT_FALSE(adapter.capture().renew_lease());
    EXPECT_FALSE(capture().watchdog_step());
  }
  clock.advance(2000ms);
  EXPECT_TRUE(capture().watchdog_step());
  EXPECT_FALSE(adapter.capture().is_capturing());
  EXPECT_FALSE(adapter.capture_stats()->suppressing);
  EXPECT_FALSE(capture().move_mouse(1, 1));
  EXPECT_TRUE(adapter.capture().renew_lease());
  EXPECT_FALSE(adapter.capture().renew_lease());
  EXPECT_EQ(logs.sink().count("capture safety lease expired; physical Windows input released"), 1U);
}

// The suppressing flag reads true exactly while switching on has succeeded and nothing since has
// given local input back.
TEST_F(MockAdapterFixture, SuppressingFollowsWhatIsReallySuppressed) {
  struct Case {
    const char* name;
    std::function<void(MockAdapter&)> break_desktop;
  };
  const std::vector<Case> failures{
      {"locked", [](MockAdapter& a) { a.set_desktop_available(false); }},
      {"cursor", [](MockAdapter& a) { a.desktop().fail_cursor(PlatformError::os("GetCursorPos failed")); }},
      {"display",
       [](MockAdapter& a) { a.desktop().fail_display(PlatformError::os("GetSystemMetrics returned no display")); }},
  };
  start();
  for (const Case& failure : failures) {
    SCOPED_TRACE(failure.name);
    ASSERT_TRUE(adapter.capture().set_capture(true));
    EXPECT_TRUE(adapter.capture_stats()->suppressing);
    failure.break_desktop(adapter);
    EXPECT_FALSE(adapter.capture().set_capture(true));
    EXPECT_FALSE(adapter.capture_stats()->suppressing);
    EXPECT_FALSE(adapter.capture().is_capturing());
    adapter.set_desktop_available(true);
    adapter.desktop().fail_cursor(std::nullopt);
    adapter.desktop().fail_display(std::nullopt);
  }
  ASSERT_TRUE(adapter.capture().set_capture(true));
  ASSERT_TRUE(adapter.capture().set_capture(false));
  EXPECT_FALSE(adapter.capture_stats()->suppressing);

  ASSERT_TRUE(adapter.capture().set_capture(true));
  clock.advance(2s);
  EXPECT_TRUE(capture().watchdog_step());
  EXPECT_FALSE(adapter.capture_stats()->suppressing);

  ASSERT_TRUE(adapter.capture().set_capture(true));
  adapter.capture().stop();
  EXPECT_FALSE(adapter.capture_stats()->suppressing);
}

TEST_F(MockAdapterFixture, StopReleasesEverything) {
  start();
  adapter.capture().set_intercepted_keys({KeyCode::F5});
  capture().press(KeyCode::A);
  ASSERT_TRUE(adapter.capture().set_capture(true));
  adapter.capture().stop();
  EXPECT_FALSE(adapter.capture().is_capturing());
  EXPECT_FALSE(capture().sink());
  EXPECT_TRUE(adapter.capture_state().pressed_keys.keys().empty());
  EXPECT_TRUE(adapter.capture_state().intercepted_keys.configured().empty());
  EXPECT_FALSE(adapter.capture_state().lease.armed());
  EXPECT_FALSE(capture().press(KeyCode::F5));
  EXPECT_EQ(sink.use_count(), 1);
}

TEST_F(MockAdapterFixture, TheInjectorRecordsMovesTheCursorAndCounts) {
  InputInjector& injector = adapter.injector();
  ASSERT_TRUE(injector.move_pointer_to(2500, -3));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{1919, 0}));
  ASSERT_TRUE(injector.move_pointer_by(-19.7, 10));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{1899, 10}));
  ASSERT_TRUE(injector.mouse_button(core::MouseButton::Back, true));
  EXPECT_EQ(adapter.capture_state().injected_buttons, 8U);
  ASSERT_TRUE(injector.mouse_button(core::MouseButton::Back, false));
  EXPECT_EQ(adapter.capture_state().injected_buttons, 0U);
  ASSERT_TRUE(injector.scroll(0, 2.5));
  ASSERT_TRUE(injector.key(KeyCode::A, true));
  ASSERT_TRUE(injector.key(KeyCode::BrightnessUp, true));
  ASSERT_TRUE(injector.type_text("a\nb"));
  EXPECT_EQ(adapter.mock_injector().calls(),
            (std::vector<InjectorCall>{MovePointerToCall{2500, -3}, MovePointerByCall{-19.7, 10},
                                       MouseButtonCall{core::MouseButton::Back, true},
                                       MouseButtonCall{core::MouseButton::Back, false}, ScrollCall{0, 2.5},
                                       KeyCall{KeyCode::A, true}, KeyCall{KeyCode::BrightnessUp, true},
                                       TypeTextCall{"a\nb"}}));
  const auto stats = adapter.capture_stats()->snapshot();
  EXPECT_EQ(stats.peer_input_injected, 1U);
  EXPECT_EQ(stats.peer_input_unmapped, 1U);
}

TEST_F(MockAdapterFixture, InjectedFailuresAreReturnedRecordedAndChangeNothing) {
  MockInjector& injector = adapter.mock_injector();
  injector.fail_next(PlatformError::rejected("SendInput was blocked"));
  auto failed = adapter.injector().move_pointer_to(10, 10);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), PlatformError::rejected("SendInput was blocked"));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{960, 540}));
  ASSERT_TRUE(adapter.injector().move_pointer_to(10, 10));

  injector.fail_when([](const InjectorCall& call) { return std::holds_alternative<ScrollCall>(call); },
                     PlatformError::os("wheel"), 2);
  EXPECT_FALSE(adapter.injector().scroll(0, 1));
  EXPECT_FALSE(adapter.injector().scroll(0, 1));
  EXPECT_TRUE(adapter.injector().scroll(0, 1));
  injector.fail_when(key_call(KeyCode::A), PlatformError::rejected("held"));
  EXPECT_FALSE(adapter.injector().key(KeyCode::A, true));
  EXPECT_FALSE(adapter.injector().key(KeyCode::A, false));
  injector.clear_failures();
  EXPECT_TRUE(adapter.injector().key(KeyCode::A, false));

  const auto log = injector.log();
  ASSERT_EQ(log.size(), 8U);
  EXPECT_EQ(log[0].error, PlatformError::rejected("SendInput was blocked"));
  EXPECT_FALSE(log[1].error);
  EXPECT_EQ(log[3].error, PlatformError::os("wheel"));
  EXPECT_FALSE(log[4].error);
  const auto stats = adapter.capture_stats()->snapshot();
  EXPECT_EQ(stats.injection_rejected, 3U);
  EXPECT_EQ(stats.peer_input_injected, 1U);
}

// The program's mock computer plays a peer's pointer out at 120 moves a second for as long as it
// runs: its injector keeps the newest calls only, in order, and counts the ones it let go.
TEST_F(MockAdapterFixture, TheInjectorKeepsItsNewestCallsAndCountsTheDropped) {
  MockInjector& injector = adapter.mock_injector();
  const std::size_t kept = MockInjector::kKeptCalls;
  for (std::size_t i = 0; i < kept; ++i) ASSERT_TRUE(adapter.injector().move_pointer_to(static_cast<double>(i), 0));
  EXPECT_EQ(injector.dropped_calls(), 0U);
  EXPECT_EQ(injector.calls().size(), kept);

  injector.fail_next(PlatformError::rejected("blocked"));
  EXPECT_FALSE(adapter.injector().scroll(0, 1));
  for (std::size_t i = 0; i < 2 * kept; ++i) ASSERT_TRUE(adapter.injector().move_pointer_to(1.0, 2.0));
  ASSERT_TRUE(adapter.injector().key(KeyCode::A, true));
  const auto log = injector.log();
  ASSERT_EQ(log.size(), kept);
  EXPECT_EQ(injector.dropped_calls(), 2 * kept + 2) << "3 × kept + 2 calls, of which the newest kept";
  EXPECT_EQ(log.back().call, InjectorCall(KeyCall{KeyCode::A, true}));
  EXPECT_EQ(log.front().call, InjectorCall(MovePointerToCall{1.0, 2.0}));
  EXPECT_EQ(injector.key_calls(), (std::vector<KeyCall>{KeyCall{KeyCode::A, true}}));

  // A failure is still noted on the newest call once the oldest are being dropped.
  injector.fail_next(PlatformError::os("gone"));
  EXPECT_FALSE(adapter.injector().move_pointer_to(3.0, 4.0));
  EXPECT_EQ(injector.log().back().error, PlatformError::os("gone"));
  injector.clear_log();
  EXPECT_TRUE(injector.calls().empty());
  EXPECT_EQ(injector.dropped_calls(), 0U);
}

TEST_F(MockAdapterFixture, QueriesFailOnRequest) {
  adapter.desktop().fail_cursor(PlatformError::os("GetCursorPos failed"));
  EXPECT_EQ(adapter.injector().cursor_position().error().message(), "os error: GetCursorPos failed");
  EXPECT_FALSE(adapter.capture().warp_cursor(5, 5));
  EXPECT_FALSE(adapter.injector().move_pointer_by(1, 1));
  adapter.desktop().fail_cursor(std::nullopt);
  ASSERT_TRUE(adapter.capture().warp_cursor(12.9, -0.5));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{12, 0}));
}

TEST_F(MockAdapterFixture, SharedInjectorsOutliveTheAdapter) {
  std::shared_ptr<InputInjector> injector;
  {
    MockAdapter short_lived(with_clock({}));
    injector = short_lived.shared_injector();
  }
  EXPECT_TRUE(injector->move_pointer_to(1, 2));
  EXPECT_EQ(injector->cursor_position(), (ScreenPoint{1, 2}));
}

TEST_F(MockAdapterFixture, TwoAdaptersShareNothing) {
  MockAdapter other(with_clock({}));
  ASSERT_TRUE(other.injector().move_pointer_to(5, 5));
  ASSERT_TRUE(other.injector().key(KeyCode::A, true));
  ASSERT_TRUE(other.clipboard().write_text("theirs"));
  ASSERT_TRUE(other.capture().set_capture(true));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{960, 540}));
  EXPECT_EQ(adapter.capture_stats()->snapshot(), CaptureStatsSnapshot{});
  EXPECT_EQ(adapter.clipboard().read_text().value(), std::nullopt);
  EXPECT_FALSE(adapter.capture().is_capturing());
  EXPECT_TRUE(adapter.mock_injector().calls().empty());
}

TEST_F(MockAdapterFixture, ClipboardHoldsTextAndAnswersTheChosenOutcomes) {
  MockClipboard& clipboard = adapter.mock_clipboard();
  EXPECT_EQ(clipboard.read_text().value(), std::nullopt);
  ASSERT_TRUE(clipboard.write_text("hello"));
  EXPECT_EQ(clipboard.read_text().value(), "hello");

  clipboard.fail_all(ClipboardFailure{ClipboardFailure::Kind::Occupied, {}});
  const PlatformError occupied =
      PlatformError::clipboard("The native clipboard is not accessible due to being held by another party.");
  EXPECT_EQ(clipboard.read_text().error(), occupied);
  EXPECT_EQ(clipboard.write_text("lost?").error(), occupied);
  clipboard.fail_all(std::nullopt);
  EXPECT_EQ(clipboard.text(), std::optional<std::string>("hello"));

  clipboard.fail_reads(ClipboardFailure{ClipboardFailure::Kind::NotSupported, {}});
  EXPECT_EQ(clipboard.read_text().error(), PlatformError::unsupported("clipboard"));
  EXPECT_EQ(clipboard.reads(), 4U);
  EXPECT_EQ(clipboard.writes(), 2U);
}

TEST_F(MockAdapterFixture, OverlaysDoNothingUnlessAskedToRecord) {
  auto overlay = adapter.create_crossing_overlay();
  overlay->show_frame(OverlayFrame{});
  EXPECT_TRUE(adapter.crossing_overlays().empty());
  EXPECT_EQ(adapter.create_dictation_hud()->scale_factor(), 1.0F);
}

TEST(MockAdapterOverlays, RecordingOnesKeepEveryFrameAndHide) {
  MockAdapter adapter({.recording_overlays = true, .hud_scale = 1.5F});
  const OverlayFrame frame{{1, 2, 3, 4}, 10, 20, 1, 1};
  auto overlay = adapter.create_crossing_overlay();
  overlay->show_frame(frame);
  overlay->hide();
  auto hud = adapter.create_dictation_hud();
  EXPECT_EQ(hud->scale_factor(), 1.5F);
  hud->show_frame(frame);
  ASSERT_EQ(adapter.crossing_overlays().size(), 1U);
  EXPECT_EQ(adapter.crossing_overlays()[0]->calls(), (std::vector<OverlayCall>{{frame}, {}}));
  EXPECT_EQ(adapter.dictation_huds()[0]->frames(), std::vector<OverlayFrame>{frame});

  MockAdapter without_effect({.recording_overlays = true, .crossing_effect = false});
  without_effect.create_crossing_overlay()->show_frame(frame);
  EXPECT_TRUE(without_effect.crossing_overlays().empty());
}

class RawInputMock : public MockAdapterFixture {
 protected:
  RawInputMock() : MockAdapterFixture({.raw_input = true}) {}
};

TEST_F(RawInputMock, CaptureLeavesTheCursorWhereItIsAndRawInputReports) {
  start();
  adapter.place_cursor({300, 200});
  ASSERT_TRUE(adapter.capture().set_capture(true));
  EXPECT_EQ(adapter.cursor(), (PixelPoint{300, 200}));
  EXPECT_TRUE(capture().move_mouse(4, 1));
  EXPECT_TRUE(capture().press(KeyCode::B));
  EXPECT_TRUE(capture().press(KeyCode::MediaNext));
  EXPECT_EQ(sink->take(), (std::vector<CaptureEvent>{PointerMotion{4, 1, 300, 200},
                                                     KeyChanged{KeyCode::B, true, false, 0},
                                                     KeyChanged{KeyCode::MediaNext, true, false, 0}}));
}

TEST(MockWatchdogThread, RunsWhileCaptureRunsAndStopsWithIt) {
  MockAdapter adapter({.watchdog_thread = true});
  auto sink = std::make_shared<RecordingCaptureSink>();
  ASSERT_TRUE(adapter.capture().start(sink));
  ASSERT_TRUE(adapter.capture().set_capture(true));
  adapter.capture().stop();
  EXPECT_FALSE(adapter.capture().is_capturing());
}

}  // namespace
}  // namespace brindlepot::platform
