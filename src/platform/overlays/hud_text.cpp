#include "platform/overlays/hud_text.h"

#include "platform/text/hud_line_text.h"

namespace brindlepot::platform {

void paint_coverage(HudCanvas& canvas, const CoverageBuffer& coverage, HudColour colour) {
  for (std::uint32_t row = 0; row < canvas.height() && row < coverage.height(); ++row) {
    for (std::uint32_t column = 0; column < canvas.width() && column < coverage.width(); ++column) {
      canvas.blend(column, row, colour, coverage.at(column, row));
    }
  }
}

void draw_hud_text(HudCanvas& canvas, const HudFonts& fonts, std::string_view text, float baseline, float size,
                   HudColour colour, float max_x, bool bold) {
  CoverageBuffer coverage(canvas.width(), canvas.height());
  for (const PositionedGlyph& glyph : layout_hud_text(fonts, text, baseline, size, canvas.scale(), max_x, bold)) {
    coverage.add_glyph(glyph, 0.0F, 0.0F, CoverageRule::Maximum);
  }
  paint_coverage(canvas, coverage, colour);
}

}  // namespace brindlepot::platform
