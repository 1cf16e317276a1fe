// Draws a piece of lettering with FreeType: white text on a transparent ground, the glyphs'
// coverage as alpha, a few pixels of margin. The interface crops it and tints it.
//
// Usage: lettering <font.ttf> <pixel size> <text> <out.png>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/png_image.h"
#include "tool_output.h"

namespace {

// Clear pixels on each side of the lettering, so width and height each grow by twice this.
constexpr int kMargin = 4;

// Rendered glyphs are kept until the whole text is measured, because the image size depends on all
// of them. The coverage has no padding: rows × width bytes.
struct Glyph {
  int left = 0;  // pen position plus the glyph's left bearing
  int top = 0;   // from the baseline, up
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: lettering <font.ttf> <pixel size> <text> <out.png>\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  const std::string text = argv[3];
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Each call needs the handle the one before it filled, so the order matters. Width 0 tells
  // FreeType to use the height for both.
  if (size <= 0 || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    std::fprintf(stderr, "lettering: could not open %s at %s pixels\n", argv[1], argv[2]);
    return 1;
  }

  // The text is ASCII: one glyph a byte, kerned against the one before.
  std::vector<Glyph> glyphs;
  // FreeType's 26.6 fixed point, 64 units to a pixel. Fractions add up here and are dropped only
  // when a glyph is placed: two advances of 650 give 1300 >> 6 = 20.
  long pen = 0;
  FT_UInt previous = 0;
  for (const unsigned char c : text) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (previous != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kerning{};
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
      pen += kerning.x;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
      std::fprintf(stderr, "lettering: no glyph for '%c'\n", c);
      return 1;
    }
    const FT_GlyphSlot slot = face->glyph;
    Glyph glyph{static_cast<int>((pen >> 6) + slot->bitmap_left), slot->bitmap_top,
                static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows), {}};
    for (int row = 0; row < glyph.rows; ++row) {
      // Buffer rows lie pitch bytes apart, which can exceed the width. The copy is needed because
      // the next FT_Load_Glyph reuses the slot.
      const std::uint8_t* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
      glyph.coverage.insert(glyph.coverage.end(), line, line + glyph.width);
    }
    glyphs.push_back(std::move(glyph));
    pen += slot->advance.x;
    previous = index;
  }

  // Starting at 0 keeps the pen's origin and the baseline inside the bounds. A glyph with top 7
  // and 10 rows reaches 3 below the baseline. Empty text leaves all four at 0 and gives a clear 8
  // × 8 image.
  int min_x = 0, max_x = 0, max_top = 0, max_bottom = 0;
  for (const Glyph& g : glyphs) {
    min_x = std::min(min_x, g.left);
    max_x = std::max(max_x, g.left + g.width);
    max_top = std::max(max_top, g.top);
    max_bottom = std::max(max_bottom, g.rows - g.top);
  }
  const auto width = static_cast<std::uint32_t>(max_x - min_x + 2 * kMargin);
  const auto height = static_cast<std::uint32_t>(max_top + max_bottom + 2 * kMargin);
  brindlepot::platform::RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (const Glyph& g : glyphs) {
    for (int row = 0; row < g.rows; ++row) {
      for (int col = 0; col < g.width; ++col) {
        const std::size_t x = static_cast<std::size_t>(g.left - min_x + kMargin + col);
        const std::size_t y = static_cast<std::size_t>(max_top - g.top + kMargin + row);
        std::uint8_t* pixel = &image.pixels[(y * width + x) * 4];
        pixel[0] = pixel[1] = pixel[2] = 255;
        // Kerning can make glyph boxes overlap; the maximum stops a later glyph's empty corner
        // from erasing an earlier stroke.
        pixel[3] = std::max(pixel[3], g.coverage[static_cast<std::size_t>(row * g.width + col)]);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  return brindlepot::tools::write_png_output(argv[4], image) ? 0 : 1;
}
