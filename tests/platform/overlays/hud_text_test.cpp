#include "platform/overlays/hud_text.h"

#include <gtest/gtest.h>

#include "platform/text/hud_line_text.h"

namespace brindlepot::platform {
namespace {

constexpr HudColour kTitleColour{236, 242, 246};

TEST(HudText, BoldIsTwoRegularPassesMergedByMaximum) {
  HudFonts fonts;
  for (const float scale : {1.0F, 1.5F, 2.0F}) {
    HudCanvas bold(hud_pixel_extent(320, scale), hud_pixel_extent(58, scale), scale);
    CoverageBuffer scratch(bold.width(), bold.height());
    draw_hud_text(bold, scratch, fonts, "Listening", 25.0F, 15.0F, kTitleColour, 240.0F, true);

    HudCanvas passes(bold.width(), bold.height(), scale);
    CoverageBuffer coverage(bold.width(), bold.height());
    for (const float offset : {0.0F, 0.45F * scale}) {
      for (const PositionedGlyph& glyph : layout_hud_text(fonts, "Listening", 25.0F, 15.0F, scale, 240.0F, false)) {
        coverage.add_glyph(glyph, offset, 0.0F, CoverageRule::Maximum);
      }
    }
    paint_coverage(passes, coverage, kTitleColour);
    EXPECT_EQ(bold.to_frame(), passes.to_frame()) << scale;

    HudCanvas regular(bold.width(), bold.height(), scale);
    draw_hud_text(regular, scratch, fonts, "Listening", 25.0F, 15.0F, kTitleColour, 240.0F, false);
    EXPECT_NE(bold.to_frame(), regular.to_frame()) << scale;
  }
}

}  // namespace
}  // namespace brindlepot::platform
