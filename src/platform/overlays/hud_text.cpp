#include "platform/overlays/hud_text.h"

#include <algorithm>

#include "platform/text/hud_line_text.h"

namespace brindlepot::platform {

void paint_coverage(HudCanvas& canvas, const CoverageBuffer& coverage, HudColour colour) {
  const std::uint32_t row_end = std::min(canvas.height(), coverage.row_end());
  const std::uint32_t column_end = std::min(canvas.width(), coverage.column_end());
  for (std::uint32_t row = coverage.row_begin(); row < row_end; ++row) {
    for (std::uint32_t column = coverage.column_begin(); column < column_end; ++column) {
      canvas.blend(column, row, colour, coverage.at(column, row));
    }
  }
}

void draw_hud_text(HudCanvas& canvas, CoverageBuffer& scratch, const HudFonts& fonts, std::string_view text,
                   float baseline, float size, HudColour colour, float max_x, bool bold) {
  for (const PositionedGlyph& glyph : layout_hud_text(fonts, text, baseline, size, canvas.scale(), max_x, bold)) {
    scratch.add_glyph(glyph, 0.0F, 0.0F, CoverageRule::Maximum);
  }
  paint_coverage(canvas, scratch, colour);
  scratch.clear();
}

}  // namespace brindlepot::platform
