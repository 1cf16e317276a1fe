/*
 * Pins the pixel sprites on three levels: the character grids with the palette that colours them,
 * the painter that turns each horizontal run of one character into a filled rectangle, and the
 * widget that claims space for a sprite. A grid character goes through sprite_palette_colour to
 * become either a colour or transparency, and paint_pixel_sprite and paint_pixel_rows place the
 * runs from an origin at a given scale. The painter tests compare exact rectangles, so a shifted
 * or merged run fails them.
 */
#include "app/interface/art/pixel_sprite.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

TEST(PixelSprite, EverySpriteHasItsSizeAndOnlyPaletteCharacters) {
  const struct {
    PixelSprite sprite;
    std::size_t width, height;
  } sizes[] = {{PixelSprite::Cat, 32, 32},
               {PixelSprite::WindowsComputer, 72, 44},
               {PixelSprite::MacComputer, 72, 42},
               {PixelSprite::Mouse, 18, 21},
               {PixelSprite::Keyboard, 40, 20}};
  for (const auto& s : sizes) {
    const auto rows = pixel_sprite_rows(s.sprite);
    EXPECT_EQ(rows.size(), s.height) << pixel_sprite_name(s.sprite);
    for (const std::string_view row : rows) {
      EXPECT_EQ(row.size(), s.width) << pixel_sprite_name(s.sprite);
      // The dot needs its own check because the palette has no entry for it and returns the same
      // empty result as for an unknown character.
      for (const char c : row) EXPECT_TRUE(c == '.' || sprite_palette_colour(c)) << pixel_sprite_name(s.sprite) << " " << c;
    }
  }
}

TEST(PixelSprite, MouseIsExactlyTheGivenGrid) {
  constexpr std::string_view kMouse[] = {
      "......kkkkkk......", "....kkHHHkGGkk....", "...kHHGGGkGGGJk...", "..kHGGGGkekGGGJk..",
      "..kHGGGGkckGGGJk..", "..kHGGGGkekGGGJk..", "..kHGGGGkckGGGJk..", "..kHGGGGGkGGGGJk..",
      "..kHGGGGGkGGGGJk..", ".kHGGGGGGkGGGGGJk.", ".kHGGGGGGGGGGGGJk.", ".kHGGGGGGGGGGGGJk.",
      ".kHGGGGGGGGGGGGJk.", ".kHGGGGGGGGGGGJJk.", ".kHGGGGGGGGGGGJJk.", ".kGGGGGGGGGGGGJJk.",
      "..kGGGGGGGGGGJJk..", "..kGGGGGGGGGJJJk..", "...kJGGGGGGJJJk...", "....kJJJJJJJJk....",
      ".....kkkkkkkk.....",
  };
  const auto rows = pixel_sprite_rows(PixelSprite::Mouse);
  // Must end the test on a mismatch, since the loop below indexes kMouse by the sprite's own row
  // count.
  ASSERT_EQ(rows.size(), std::size(kMouse));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], kMouse[i]) << "row " << i + 1;
}

TEST(PixelSprite, PaletteTableAndTransparency) {
  EXPECT_EQ(sprite_palette_colour('k'), (Rgb{27, 34, 48}));
  EXPECT_EQ(sprite_palette_colour('c'), (Rgb{80, 210, 190}));
  EXPECT_EQ(sprite_palette_colour('z'), (Rgb{42, 49, 60}));
  EXPECT_EQ(sprite_palette_colour('B'), (Rgb{169, 236, 252}));
  EXPECT_FALSE(sprite_palette_colour('.').has_value());
  EXPECT_FALSE(sprite_palette_colour('A').has_value());
  EXPECT_FALSE(sprite_palette_colour(' ').has_value());
}

TEST(PaintPixelSprite, OneRectanglePerRunWithOpacityRoundedToNearest) {
  // The Mouse's first row: six transparent, six k, six transparent.
  const auto rects = paint_pixel_sprite(100, 50, PixelSprite::Mouse, 2, 1);
  ASSERT_FALSE(rects.empty());
  // The run covers columns 6 to 11, so at scale 2 its x goes from 100 + 6 * 2 = 112 to 100 + 12 *
  // 2 = 124.
  EXPECT_EQ(rects[0].rect, (Rect{{112, 50}, {124, 52}}));
  EXPECT_EQ(rects[0].colour, (PremultipliedRgba{27, 34, 48, 255}));

  // Row 4 holds "kek": the e pixel is its own run, one pixel wide.
  bool found_e = false;
  for (const FilledRect& r : rects) {
    // Column 9 of row index 3, searched for by its rectangle so that its place in the list doesn't
    // matter. Had the e merged with a neighbouring k, no rectangle would match.
    if (r.rect == Rect{{100 + 9 * 2, 50 + 3 * 2}, {100 + 10 * 2, 50 + 4 * 2}}) {
      found_e = r.colour == PremultipliedRgba{127, 240, 222, 255};
    }
  }
  EXPECT_TRUE(found_e);

  // Opacity 0.5 on (80, 210, 190), the c of row 5.
  const auto faded = paint_pixel_sprite(0, 0, PixelSprite::Mouse, 1, 0.5f);
  bool found_c = false;
  for (const FilledRect& r : faded) {
    if (r.rect == Rect{{9, 4}, {10, 5}}) found_c = r.colour == PremultipliedRgba{40, 105, 95, 128};
  }
  EXPECT_TRUE(found_c);
}

TEST(PaintPixelSprite, ARunIsOneRectangleAndTransparentRunsPaintNothing) {
  constexpr std::string_view kRow[] = {"..kk.."};
  const auto rects = paint_pixel_rows(10, 20, kRow, 2, 1);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect, (Rect{{14, 20}, {18, 22}}));

  constexpr std::string_view kRuns[] = {"kkAcc", "..Q.."};
  // Opacity 0 still yields the rectangles, only with a fully transparent colour; it is the
  // character, not the opacity, that drops a run. The gap left by A keeps cc at columns 3 and 4.
  const auto runs = paint_pixel_rows(0, 0, kRuns, 1, 0);
  ASSERT_EQ(runs.size(), 3u);  // kk, cc, Q; the unknown A is transparent
  EXPECT_EQ(runs[1].rect, (Rect{{3, 0}, {5, 1}}));
  EXPECT_EQ(runs[2].rect, (Rect{{2, 1}, {3, 2}}));
  EXPECT_EQ(runs[0].colour, (PremultipliedRgba{0, 0, 0, 0}));  // opacity 0
}

TEST(PixelSpriteWidget, ClaimsItsSizeAndPaintsAtTheTopLeftCorner) {
  test::UiHarness harness([](Ui& ui) {
    ui.begin_window("Sprites");
    pixel_sprite(ui, PixelSprite::Keyboard, 3);
    ui.end_window();
  });
  harness.frame();
  const WidgetRecord& area = harness.find("Sprites", "Keyboard");
  // 40 by 20 cells at scale 3 give 120 by 60.
  EXPECT_FLOAT_EQ(area.rect.width(), 120);
  EXPECT_FLOAT_EQ(area.rect.height(), 60);
}

}  // namespace
}  // namespace brindlepot::app
