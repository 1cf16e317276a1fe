#include "platform/overlays/crossing_ribbon_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "support/overlay_png.h"

namespace brindlepot::platform {
namespace {

constexpr RibbonColour kTeal{84, 231, 181};

std::array<std::uint8_t, 4> pixel_at(const OverlayFrame& frame, std::int32_t screen_x, std::int32_t screen_y) {
  const auto index = (static_cast<std::size_t>(screen_y - frame.y) * frame.width + (screen_x - frame.x)) * 4;
  return {frame.pixels[index], frame.pixels[index + 1], frame.pixels[index + 2], frame.pixels[index + 3]};
}

struct Box {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t width;
  std::uint32_t height;
  bool operator==(const Box&) const = default;
};

Box box_of(const OverlayFrame& frame) { return {frame.x, frame.y, frame.width, frame.height}; }

void PrintTo(const Box& box, std::ostream* out) {
  *out << box.width << "x" << box.height << " at (" << box.x << ", " << box.y << ")";
}

TEST(CrossingRibbonRenderer, GivesNothingWhenNothingWouldShow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    CrossingRibbon ribbon;
  };
  const Case cases[] = {
      {"no segments", {{}, kTeal}},
      {"too faint", {{RibbonSegment{10, 10, 20, 20, 2.0F, 0.004F}}, kTeal}},
      {"too thin", {{RibbonSegment{10, 10, 20, 20, 0.2F, 1.0F}}, kTeal}},
      {"only invisible ones", {{RibbonSegment{10, 10, 20, 20, 0.2F, 0.004F}, RibbonSegment{}}, kTeal}},
      // 8200 px plus the margins: wider than the 8192-pixel limit.
      {"box over 8192 pixels", {{RibbonSegment{0, 0, 8200, 0, 2.0F, 1.0F}}, kTeal}},
      {"box over 8192 pixels high", {{RibbonSegment{5, 0, 5, 8190, 2.0F, 1.0F}}, kTeal}},
      // A thin dot on a pixel corner: the nearest centres get at most 0.005 × 0.346 < 0.002.
      {"every pixel at most 0.002", {{RibbonSegment{100, 100, 100, 100, 0.21F, 0.005F}}, kTeal}},
      {"every coordinate NaN", {{RibbonSegment{nan, nan, nan, nan, 2.0F, 1.0F}}, kTeal}},
      // Saturated ends must not wrap into a small frame.
      {"coordinates beyond 32 bits", {{RibbonSegment{-1e300, 0, 1e300, 0, 2.0F, 1.0F}}, kTeal}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_crossing_ribbon(c.ribbon), std::nullopt) << c.name;
  }
}

TEST(CrossingRibbonRenderer, ZeroLengthSegmentIsARoundDotAtFullStrength) {
  // Head = tail: t = 1, so the half-thickness is the full 4 and the glow reaches 4 × 1.7 + 1 = 7.8.
  const CrossingRibbon ribbon{{RibbonSegment{100.5, 100.5, 100.5, 100.5, 4.0F, 1.0F}}, kTeal};
  const auto frame = render_crossing_ribbon(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(test::dump_overlay_png(*frame, "ribbon_dot"));
  // floor(100.5 − 7.8 − 1) = 91 to ceil(100.5 + 7.8 + 1) = 110.
  EXPECT_EQ(box_of(*frame), (Box{91, 91, 19, 19}));
  ASSERT_EQ(frame->pixels.size(), 19U * 19U * 4U);

  // Full coverage in the core: the colour itself, in the byte order B, G, R, A.
  EXPECT_EQ(pixel_at(*frame, 100, 100), (std::array<std::uint8_t, 4>{181, 231, 84, 255}));
  // Round: the same falloff at the same distance in every direction.
  for (const int distance : {3, 5, 7}) {
    const auto right = pixel_at(*frame, 100 + distance, 100);
    EXPECT_EQ(pixel_at(*frame, 100 - distance, 100), right) << distance;
    EXPECT_EQ(pixel_at(*frame, 100, 100 + distance), right) << distance;
    EXPECT_EQ(pixel_at(*frame, 100, 100 - distance), right) << distance;
  }
  // 7 px out: q = (7 − 2.88) / (7.8 − 2.88), k = (1 − q)² = 0.0264, alpha 6.7 → 7.
  EXPECT_EQ(pixel_at(*frame, 107, 100)[3], 7);
  // 8 px out is beyond the glow.
  EXPECT_EQ(pixel_at(*frame, 108, 100), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(CrossingRibbonRenderer, HalfCoverageRoundsHalfAwayFromZero) {
  const CrossingRibbon ribbon{{RibbonSegment{100.5, 100.5, 100.5, 100.5, 4.0F, 0.5F}}, kTeal};
  const auto frame = render_crossing_ribbon(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(test::dump_overlay_png(*frame, "ribbon_dot_half"));
  // 90.5 → 91, 115.5 → 116, 42, 127.5 → 128.
  EXPECT_EQ(pixel_at(*frame, 100, 100), (std::array<std::uint8_t, 4>{91, 116, 42, 128}));
}

TEST(CrossingRibbonRenderer, InvisibleSegmentsStillEnlargeTheFrame) {
  const CrossingRibbon ribbon{{RibbonSegment{50.5, 50.5, 50.5, 50.5, 2.0F, 1.0F},
                               RibbonSegment{300.5, 50.5, 300.5, 50.5, 2.0F, 0.0F}},
                              kTeal};
  const auto frame = render_crossing_ribbon(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(test::dump_overlay_png(*frame, "ribbon_invisible_enlarges"));
  // Margin 2 × 1.7 + 1 = 4.4: floor(50.5 − 5.4) = 45 to ceil(300.5 + 5.4) = 306.
  EXPECT_EQ(box_of(*frame), (Box{45, 45, 261, 11}));
  EXPECT_EQ(pixel_at(*frame, 50, 50)[3], 255);
  EXPECT_EQ(pixel_at(*frame, 300, 50), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(CrossingRibbonRenderer, SegmentTapersFromHeadToTailAndOverlapsTakeTheBrighter) {
  // Head at the right: full strength there, a quarter at the tail (t = 0).
  const RibbonSegment stroke{200.5, 60.5, 100.5, 60.5, 5.0F, 1.0F};
  const auto frame = render_crossing_ribbon({{stroke}, kTeal});
  ASSERT_TRUE(frame);
  EXPECT_TRUE(test::dump_overlay_png(*frame, "ribbon_taper"));
  EXPECT_EQ(pixel_at(*frame, 200, 60)[3], 255);
  EXPECT_EQ(pixel_at(*frame, 100, 60)[3], 64);  // 0.25 × 255 = 63.75
  // Half-thickness 5 at the head, 2.25 at the tail: 3 px off the line is inside the solid core
  // (0.72 × 5) at the head; at the tail it is in the fade, q = (3 − 1.62) / 3.205, 0.25 × k → 21.
  EXPECT_EQ(pixel_at(*frame, 200, 63)[3], 255);
  EXPECT_EQ(pixel_at(*frame, 100, 63)[3], 21);

  // A second, fainter stroke over the same place changes nothing: coverage is a maximum.
  RibbonSegment faint = stroke;
  faint.alpha = 0.3F;
  const auto both = render_crossing_ribbon({{stroke, faint}, kTeal});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->pixels, frame->pixels);
}

TEST(CrossingRibbonRenderer, BurstOfSegmentsGolden) {
  // A fan of strokes like one moment of a burst; sampled pixels pinned within 1 per channel.
  CrossingRibbon ribbon{{}, kTeal};
  for (int i = 0; i < 6; ++i) {
    const double y = 400.0 + 12.0 * i;
    ribbon.segments.push_back({1919.0, y, 1880.0 - 5.0 * i, y + 3.0 * i, 3.0F - 0.3F * static_cast<float>(i),
                               1.0F - 0.12F * static_cast<float>(i)});
  }
  const auto frame = render_crossing_ribbon(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(test::dump_overlay_png(*frame, "ribbon_burst"));
  // From the thinnest stroke's tail (1855 − 3.55 − 1) and the first stroke's head (400 − 6.1 − 1)
  // to 1919 + 6.1 + 1 and the last stroke's tail (475 + 3.55 + 1).
  EXPECT_EQ(box_of(*frame), (Box{1850, 392, 77, 88}));
  struct Sample {
    std::int32_t x;
    std::int32_t y;
    std::array<std::uint8_t, 4> bgra;
  };
  const Sample samples[] = {
      {1918, 400, {179, 229, 83, 253}},  // in the first stroke's core near its head: t = 0.987
      {1900, 412, {109, 139, 51, 154}},  // the second stroke's core: t = 0.58, alpha 0.88
      {1880, 460, {0, 0, 0, 0}},
  };
  for (const Sample& s : samples) {
    const auto got = pixel_at(*frame, s.x, s.y);
    for (std::size_t ch = 0; ch < 4; ++ch) {
      EXPECT_NEAR(got[ch], s.bgra[ch], 1) << s.x << "," << s.y << " channel " << ch;
    }
  }
}

}  // namespace
}  // namespace brindlepot::platform
