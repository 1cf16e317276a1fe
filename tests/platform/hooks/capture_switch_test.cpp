#include "platform/hooks/capture_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

// A system whose answers each test sets, remembering where the cursor was parked.
class CaptureSwitch : public ::testing::Test {
 public:
  CaptureDesktop desktop() {
    return {
        .input_desktop_is_default = [this] { return desktop_default; },
        .cursor = [this]() -> PlatformResult<PixelPoint> {
          if (cursor_error) return std::unexpected(*cursor_error);
          return cursor;
        },
        .display = [this]() -> PlatformResult<DisplayMetrics> {
          if (display_error) return std::unexpected(*display_error);
          return display;
        },
        .park_cursor = [this](PixelPoint point) -> PlatformResult<> {
          if (park_error) return std::unexpected(*park_error);
          parked.push_back(point);
          return {};
        },
    };
  }
  PlatformResult<> set(bool on) { return switch_capture(state, stats, on, desktop()); }

  test::FakeClock clock;
  CaptureState state{clock};
  CaptureStats stats;
  bool desktop_default = true;
  PixelPoint cursor{100, 200};
  DisplayMetrics display{1365, 767, 1.0};
  std::optional<PlatformError> cursor_error;
  std::optional<PlatformError> display_error;
  std::optional<PlatformError> park_error;
  std::vector<PixelPoint> parked;
};

TEST_F(CaptureSwitch, ParksMidDisplayWithoutRawInputAndStaysPutWithIt) {
  ASSERT_TRUE(set(true));
  EXPECT_EQ(parked, (std::vector<PixelPoint>{{682, 383}}));
  EXPECT_EQ(state.park_point.load(), (PixelPoint{682, 383}));
  EXPECT_TRUE(state.capturing);
  EXPECT_TRUE(state.lease.armed());

  display = {3840, 2160, 2.0};
  ASSERT_TRUE(set(true));
  EXPECT_EQ(parked.back(), (PixelPoint{1920, 1080}));

  state.raw_input_active = true;
  parked.clear();
  ASSERT_TRUE(set(true));
  EXPECT_TRUE(parked.empty());
  EXPECT_EQ(state.park_point.load(), cursor);
  EXPECT_EQ(state.last_position.load(), cursor);
}

TEST_F(CaptureSwitch, EveryFailureLeavesNothingSuppressedAndNoLease) {
  struct Case {
    const char* name;
    std::function<void(CaptureSwitch&)> arrange;
    PlatformError expected;
  };
  const std::vector<Case> cases{
      {"locked", [](CaptureSwitch& t) { t.desktop_default = false; },
       PlatformError::rejected("Windows is locked or showing a protected screen")},
      {"cursor", [](CaptureSwitch& t) { t.cursor_error = PlatformError::os("GetCursorPos failed"); },
       PlatformError::os("GetCursorPos failed")},
      {"display", [](CaptureSwitch& t) { t.display_error = PlatformError::os("GetSystemMetrics returned no display"); },
       PlatformError::os("GetSystemMetrics returned no display")},
      {"park",
       [](CaptureSwitch& t) {
         t.park_error = PlatformError::os("could not prepare the Windows pointer for continuous remote capture");
       },
       PlatformError::os("could not prepare the Windows pointer for continuous remote capture")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop_default = true;
    cursor_error.reset();
    display_error.reset();
    park_error.reset();
    ASSERT_TRUE(set(true));
    ASSERT_TRUE(stats.suppressing);
    c.arrange(*this);
    auto result = set(true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected);
    EXPECT_FALSE(stats.suppressing);
    EXPECT_FALSE(state.capturing);
    EXPECT_FALSE(state.lease.armed());
  }
}

TEST_F(CaptureSwitch, OffGivesInputBackWithoutMovingTheCursor) {
  ASSERT_TRUE(set(true));
  parked.clear();
  ASSERT_TRUE(set(false));
  EXPECT_FALSE(stats.suppressing);
  EXPECT_FALSE(state.capturing);
  EXPECT_FALSE(state.lease.armed());
  EXPECT_TRUE(parked.empty());
}

}  // namespace
}  // namespace brindlepot::platform
