#include "platform/overlays/level_hud.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/overlay_pixels.h"
#include "support/overlay_png.h"

namespace brindlepot::platform {
namespace {

using test::Bgra;
using test::expect_near;
using test::pixel_at;

constexpr Bgra kTrack{70, 56, 38, 255};
constexpr Bgra kBar{190, 210, 80, 255};

TEST(LevelHud, SizeFollowsTheScaleHeldToItsRange) {
  struct Case {
    float scale;
    std::uint32_t width;
    std::uint32_t height;
  };
  for (const Case& c : {Case{1.0F, 260, 52}, Case{0.25F, 130, 26}, Case{1.25F, 325, 65}, Case{2.0F, 520, 104},
                        Case{9.0F, 1040, 208}}) {
    const OverlayFrame frame = render_level_hud(50, c.scale);
    EXPECT_EQ(frame.width, c.width) << c.scale;
    EXPECT_EQ(frame.height, c.height) << c.scale;
    EXPECT_EQ(frame.pixels.size(), std::size_t{c.width} * c.height * 4) << c.scale;
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_TRUE(test::dump_overlay_png(frame, "level_hud_50_at_scale_" + std::to_string(static_cast<int>(c.scale * 100))));
  }
}

TEST(LevelHud, BarGrowsFromTheTrackStart) {
  // Pixel columns sample their centres: column 63 is at 63.5 design units, on row 26 (26.5).
  struct Case {
    std::uint8_t level;
    std::uint32_t column;
    Bgra want;
  };
  const Case cases[] = {
      {0, 63, kTrack},     // no bar at all
      {1, 63, kBar},       // at least 6 long: x 60 to 66
      {1, 70, kTrack},
      {100, 63, kBar},     // the whole track, x 60 to 234
      {100, 230, kBar},
      {1, 230, kTrack},
      {50, 140, kBar},     // 60 + 87 = 147
      {50, 150, kTrack},
      {250, 230, kBar},    // above 100 counts as 100
  };
  for (const Case& c : cases) {
    const OverlayFrame frame = render_level_hud(c.level, 1.0F);
    expect_near(pixel_at(frame, c.column, 26), c.want,
                "level " + std::to_string(c.level) + " column " + std::to_string(c.column));
  }
  for (const std::uint8_t level : {0, 1, 100}) {
    EXPECT_TRUE(test::dump_overlay_png(render_level_hud(level, 1.0F), "level_hud_" + std::to_string(level)));
  }
}

TEST(LevelHud, PanelOutlineAndSunGolden) {
  const OverlayFrame frame = render_level_hud(0, 1.0F);
  struct Sample {
    std::uint32_t x;
    std::uint32_t y;
    Bgra want;
  };
  const Sample samples[] = {
      {2, 2, {0, 0, 0, 0}},             // outside the pill's rounded corner
      {200, 10, {37, 25, 14, 240}},     // panel at 0.94
      {130, 0, {77, 66, 51, 241}},      // top edge: half the panel under the full outline
      {31, 25, {236, 228, 214, 255}},   // the sun's disc
  };
  for (const Sample& s : samples) {
    expect_near(pixel_at(frame, s.x, s.y), s.want, std::to_string(s.x) + "," + std::to_string(s.y));
  }
}

}  // namespace
}  // namespace brindlepot::platform
