#include "app/visuals/ribbon_renderer.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/overlays/crossing_ribbon_renderer.h"

namespace brindlepot::app {
namespace {

using platform::CrossingRibbon;
using platform::RibbonSegment;

constexpr platform::RibbonColour kColour{46, 204, 246};

TEST(StandInRibbonRenderer, NothingWhenNoStrokeIsVisible) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const CrossingRibbon& ribbon : {
           CrossingRibbon{{}, kColour},
           CrossingRibbon{{RibbonSegment{10, 10, 20, 20, 2.0F, 0.004F}}, kColour},
           CrossingRibbon{{RibbonSegment{10, 10, 20, 20, 0.2F, 1.0F}}, kColour},
           CrossingRibbon{{RibbonSegment{10, 10, 20, 20, 0.2F, 0.004F}, RibbonSegment{0, 0, 0, 0, 0.0F, 0.0F}},
                          kColour},
           CrossingRibbon{{RibbonSegment{nan, 10, 20, 20, 2.0F, 1.0F}}, kColour},
           CrossingRibbon{{RibbonSegment{0, 0, 9000, 0, 2.0F, 1.0F}}, kColour},
       }) {
    EXPECT_EQ(stand_in_ribbon_renderer(ribbon), std::nullopt);
  }
}

TEST(StandInRibbonRenderer, CoversTheVisibleStrokesWithTheirGlow) {
  // A zero-length stroke of half-width 2.1 glows 2.1 × 1.7 + 1 = 4.57 px round its point; the
  // faint one beside it is skipped.
  const CrossingRibbon ribbon{{RibbonSegment{100.0, 50.0, 100.0, 50.0, 2.1F, 0.5F},
                               RibbonSegment{300.0, 300.0, 300.0, 300.0, 2.1F, 0.001F}},
                              kColour};
  const auto frame = stand_in_ribbon_renderer(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->x, 95);
  EXPECT_EQ(frame->y, 45);
  EXPECT_EQ(frame->width, 10U);
  EXPECT_EQ(frame->height, 10U);
  ASSERT_EQ(frame->pixels.size(), 10U * 10U * 4U);
  // Premultiplied blue, green, red, alpha at half opacity.
  EXPECT_EQ(frame->pixels[0], 123);
  EXPECT_EQ(frame->pixels[1], 102);
  EXPECT_EQ(frame->pixels[2], 23);
  EXPECT_EQ(frame->pixels[3], 128);
}

TEST(DefaultRibbonRenderer, DrawsTheGlowingRibbon) {
  const CrossingRibbon ribbon{{RibbonSegment{100.0, 50.0, 60.0, 50.0, 2.1F, 0.8F}}, kColour};
  const auto frame = default_ribbon_renderer()(ribbon);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame, platform::render_crossing_ribbon(ribbon));
  EXPECT_NE(frame, stand_in_ribbon_renderer(ribbon));
}

}  // namespace
}  // namespace brindlepot::app
