/*
 * Shapes text with HarfBuzz, mixing fonts where one lacks a character, and joins shaped pieces
 * into lines. A piece is split into runs of one font, each run is shaped by itself, and a pen
 * carries the position from run to run. Piece glyphs start at x 0; assemble_line() then shifts
 * them to their place on the line.
 */
#include "platform/text/shaping.h"

#include <hb.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/text/char_classes.h"

namespace brindlepot::platform {
namespace {

struct Run {
  const Font* font = nullptr;
  std::u32string text;
};

struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

std::vector<Run> split_runs(HudFonts& fonts, std::u32string_view text) {
  std::vector<Run> runs;
  for (const char32_t c : text) {
    const Font* font = nullptr;
    // Neutral characters join the run before them so that they do not split it; at the start of
    // the text there is none, so the font is looked up.
    if (is_neutral_char(c) && !runs.empty()) {
      font = runs.back().font;
    } else {
      font = fonts.font_for_char(c);
      // With no font for the character, the built-in one draws its missing-glyph shape.
      if (font == nullptr) font = &fonts.builtin();
    }
    if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
    runs.back().text.push_back(c);
  }
  return runs;
}

float span_of(const Font& font) {
  return static_cast<float>(font.ascender()) - static_cast<float>(font.descender());
}

}  // namespace

ShapedPiece shape_text_piece(HudFonts& fonts, std::string_view text, float size) {
  const std::u32string chars = decode_hud_text(text);
  std::vector<Run> runs = split_runs(fonts, chars);
  ShapedPiece piece;
  piece.right_to_left = std::any_of(chars.begin(), chars.end(), is_right_to_left_char);
  // HarfBuzz returns a right-to-left run's glyphs in left-to-right drawing order, so only the
  // order of the runs needs turning.
  if (piece.right_to_left) std::reverse(runs.begin(), runs.end());

  const Font& builtin = fonts.builtin();
  // A built-in font with 1000 units per em and a span of 1200 at size 18 gives 15 pixels per em.
  const float pixels_per_em = static_cast<float>(builtin.units_per_em()) * size / span_of(builtin);
  const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  float pen = 0.0F;
  for (const Run& run : runs) {
    const Font& font = *run.font;
    // At those 15 pixels, a font with 2048 units per em and a span of 2560 gets h = 18.75, and k
    // comes to 15 / 2048 pixels per unit.
    const float h = span_of(font) * pixels_per_em / static_cast<float>(font.units_per_em());
    const float k = h / span_of(font);

    // Clearing also drops the direction and script of the previous run, so they are guessed afresh
    // for this one.
    hb_buffer_clear_contents(buffer.get());
    hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(run.text.data()),
                        static_cast<int>(run.text.size()), 0, static_cast<int>(run.text.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(font.shaping_font(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    for (unsigned i = 0; i < count; ++i) {
      // Offsets shift only this glyph and leave the pen alone. HarfBuzz's y points up, hence the
      // minus sign.
      piece.glyphs.push_back(PositionedGlyph{&font, h, pen + static_cast<float>(positions[i].x_offset) * k,
                                             -(static_cast<float>(positions[i].y_offset) * k),
                                             static_cast<std::uint16_t>(infos[i].codepoint)});
      pen += static_cast<float>(positions[i].x_advance) * k;
    }
  }
  piece.width = pen;
  return piece;
}

ShapedLine assemble_line(std::vector<ShapedPiece> pieces) {
  ShapedLine line;
  std::size_t right_to_left = 0;
  for (const ShapedPiece& piece : pieces) {
    line.width += piece.width;
    if (piece.right_to_left) ++right_to_left;
  }
  // Two of three pieces make the line right to left (3 < 4); two of four do not (4 < 4 fails).
  line.right_to_left = pieces.size() < 2 * right_to_left;
  float offset = line.right_to_left ? line.width : 0.0F;
  for (ShapedPiece& piece : pieces) {
    // Subtracted before placing, so the first piece ends at the right edge. Widths 30 and 20 give
    // offsets 20 and 0.
    if (line.right_to_left) offset -= piece.width;
    for (PositionedGlyph& glyph : piece.glyphs) {
      glyph.x += offset;
      line.glyphs.push_back(glyph);
    }
    if (!line.right_to_left) offset += piece.width;
  }
  return line;
}

}  // namespace brindlepot::platform
