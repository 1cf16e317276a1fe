#include "platform/overlays/hud_placement.h"

#include <gtest/gtest.h>

namespace brindlepot::platform {
namespace {

TEST(HudPlacement, CentredAboveTheWorkAreaBottomByTheScaledMargin) {
  const ScreenRect work_area{0, 0, 1920, 1040};  // a task bar 40 px high
  struct Case {
    std::uint32_t dpi;
    HudPosition want;
  };
  // 320 × 58 frame: x = (1920 − 320) / 2 = 800; y = 1040 − 58 − margin.
  for (const Case& c : {Case{96, {800, 934}}, Case{120, {800, 922}}, Case{144, {800, 910}}, Case{0, {800, 934}}}) {
    EXPECT_EQ(place_hud(work_area, c.dpi, 320, 58), c.want) << c.dpi;
  }
}

TEST(HudPlacement, FailedWorkAreaQueryFallsBackTo1920By1080) {
  EXPECT_EQ(place_hud(std::nullopt, 96, 320, 58), (HudPosition{800, 974}));
}

TEST(HudPlacement, OddSpareWidthTruncatesAndWideFramesAreNotClamped) {
  const ScreenRect work_area{100, 0, 1101, 800};
  EXPECT_EQ(place_hud(work_area, 96, 260, 52).x, 100 + 741 / 2);
  // 2000 wide on a 1001-wide area: (1001 − 2000) / 2 = −499 (toward zero), left of the area.
  EXPECT_EQ(place_hud(work_area, 96, 2000, 52), (HudPosition{100 - 499, 800 - 52 - 48}));
}

TEST(HudPlacement, MarginTruncatesAFractionalScale) {
  // 100 / 96 × 48 = 50.0; 97 / 96 × 48 = 48.5 → 48.
  EXPECT_EQ(place_hud(std::nullopt, 100, 0, 0).y, 1080 - 50);
  EXPECT_EQ(place_hud(std::nullopt, 97, 0, 0).y, 1080 - 48);
}

TEST(HudPlacement, DisplayScaleIsSystemDpiOver96) {
  EXPECT_EQ(hud_display_scale(96), 1.0F);
  EXPECT_EQ(hud_display_scale(144), 1.5F);
  EXPECT_EQ(hud_display_scale(120), 1.25F);
  EXPECT_EQ(hud_display_scale(0), 1.0F);
}

}  // namespace
}  // namespace brindlepot::platform
