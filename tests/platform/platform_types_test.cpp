#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/capture_stats.h"
#include "platform/clipboard_failure.h"
#include "platform/dictation_hud.h"
#include "platform/input_injector.h"
#include "platform/permission_status.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {
namespace {

TEST(PlatformError, EachKindHasItsFixedTextAndDebugName) {
  struct Case {
    PlatformError error;
    std::string message;
    std::string debug;
  };
  const Case cases[] = {
      {PlatformError::permission_denied("hooks"), "permission required: hooks", R"(PermissionDenied("hooks"))"},
      {PlatformError::rejected("no"), "the platform rejected the operation: no", R"(Rejected("no"))"},
      {PlatformError::not_running(), "input capture is not running", "NotRunning"},
      {PlatformError::unsupported("Calculator"), "unsupported on this platform: Calculator",
       R"(Unsupported("Calculator"))"},
      {PlatformError::clipboard("busy"), "clipboard error: busy", R"(Clipboard("busy"))"},
      {PlatformError::os("GetCursorPos failed"), "os error: GetCursorPos failed", R"(Os("GetCursorPos failed"))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
  EXPECT_EQ(PlatformError::os("line\nbreak").debug(), R"(Os("line\nbreak"))");
}

// An injector that provides only what it must.
class BareInjector final : public InputInjector {
 public:
  PlatformResult<> perform_system_action(core::KeyboardAction) override { return {}; }
  PlatformResult<> type_text(std::string_view) override { return {}; }
  bool input_desktop_available() override { return true; }
  PlatformResult<> move_pointer_by(double, double) override { return {}; }
  PlatformResult<> move_pointer_to(double, double) override { return {}; }
  PlatformResult<> mouse_button(core::MouseButton, bool) override { return {}; }
  PlatformResult<> scroll(double, double) override { return {}; }
  PlatformResult<> key(core::KeyCode, bool) override { return {}; }
  PlatformResult<ScreenPoint> cursor_position() override { return ScreenPoint{}; }
  PlatformResult<DisplayMetrics> display_metrics() override { return DisplayMetrics{}; }
};

TEST(InputInjector, CalculatorIsUnsupportedUnlessTheBackEndHasOne) {
  BareInjector injector;
  auto result = injector.open_calculator();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "unsupported on this platform: Calculator");
}

TEST(NullDictationHud, DrawsAtScaleOne) {
  NullDictationHud hud;
  EXPECT_EQ(hud.scale_factor(), 1.0F);
}

TEST(HookExplanation, IsTheSixteenLineText) {
  const std::string text(hook_explanation());
  EXPECT_EQ(text.size(), 854U);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 15);
  EXPECT_TRUE(text.starts_with("Velnor could not install its low-level keyboard/mouse hooks.\n\nThis normally"));
  EXPECT_TRUE(text.ends_with("level as Velnor.\n\nVelnor never requires administrator rights. If you choose to run it\n"
                             "elevated, understand that it will then be able to inject input into every\n"
                             "application on the machine."));
}

TEST(PermissionStatus, KindNamesAndDenial) {
  EXPECT_EQ(permission_kind_name(PermissionKind::Accessibility), "accessibility");
  EXPECT_EQ(permission_kind_name(PermissionKind::InputMonitoring), "input_monitoring");
  EXPECT_EQ(permission_kind_name(PermissionKind::LowLevelHooks), "low_level_hooks");
  std::vector<PermissionStatus> report{{PermissionKind::LowLevelHooks, PermissionState::Unknown, "x"}};
  EXPECT_FALSE(any_permission_denied(report));
  report.push_back({PermissionKind::Accessibility, PermissionState::Denied, "y"});
  EXPECT_TRUE(any_permission_denied(report));
}

TEST(CaptureStats, SnapshotListsEveryCounterUnderItsTraceKey) {
  CaptureStats stats;
  CaptureStats::bump(stats.callbacks);
  CaptureStats::bump(stats.tap_recoveries);
  CaptureStats::bump(stats.tap_recoveries);
  stats.suppressing = true;
  const CaptureStatsSnapshot snapshot = stats.snapshot();
  EXPECT_TRUE(snapshot.suppressing);
  const auto counters = snapshot.counters();
  EXPECT_EQ(counters.front(), (std::pair<std::string_view, std::uint64_t>{"callbacks", 1}));
  EXPECT_EQ(counters.back(), (std::pair<std::string_view, std::uint64_t>{"tap_recoveries", 2}));
  EXPECT_EQ(counters[4].first, "motion_swallowed_as_warp");
  EXPECT_EQ(counters[8].first, "peer_input_received");
  EXPECT_EQ(counters[16].first, "injection_fallback_failed");
}

TEST(ClipboardFailure, ReadsTreatMissingTextAsNoTextAndWritesAsFailure) {
  using Kind = ClipboardFailure::Kind;
  const ClipboardFailure empty{Kind::ContentNotAvailable, {}};
  auto read = clipboard_read_result(empty);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->has_value());
  EXPECT_EQ(clipboard_write_error(empty).message(),
            "clipboard error: The clipboard contents were not available in the requested format or the clipboard "
            "is empty.");

  auto unsupported = clipboard_read_result({Kind::NotSupported, {}});
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error(), PlatformError::unsupported("clipboard"));
  EXPECT_EQ(clipboard_write_error({Kind::NotSupported, {}}).kind(), PlatformError::Kind::Clipboard);

  auto occupied = clipboard_read_result({Kind::Occupied, {}});
  ASSERT_FALSE(occupied);
  EXPECT_EQ(occupied.error(), PlatformError::clipboard(
                                  "The native clipboard is not accessible due to being held by another party."));
  EXPECT_EQ(ClipboardFailure({Kind::Other, "code 5"}).text(),
            "Unknown error while interacting with the clipboard: code 5");
}

}  // namespace
}  // namespace brindlepot::platform
