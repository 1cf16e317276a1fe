#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/hud_fonts.h"

namespace brindlepot::platform {

// One glyph placed on its line: x to the right and y downwards in pixels from the line's origin
// on the baseline. `font` is one of a HudFonts' fonts and lives as long as they do.
struct PositionedGlyph {
  const Font* font = nullptr;
  float pixel_scale = 0.0F;
  float x = 0.0F;
  float y = 0.0F;
  std::uint16_t glyph_id = 0;
};

// The glyphs of one wrap piece (or one line), its width in pixels and whether it reads right to
// left.
struct ShapedPiece {
  std::vector<PositionedGlyph> glyphs;
  float width = 0.0F;
  bool right_to_left = false;
};
using ShapedLine = ShapedPiece;

// Shapes `text` at `size` (the built-in font's pixel scale): runs of one font each, neutral
// characters staying with the run before them, the runs reversed when any character reads right
// to left; every font is drawn at the built-in font's pixels per em.
ShapedPiece shape_text_piece(HudFonts& fonts, std::string_view text, float size);

// The pieces of one line placed one after the other, from the right when more than half of them
// read right to left.
ShapedLine assemble_line(std::vector<ShapedPiece> pieces);

}  // namespace brindlepot::platform
