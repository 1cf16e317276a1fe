#pragma once

#include <string_view>

#include "platform/overlays/hud_canvas.h"
#include "platform/text/coverage_buffer.h"
#include "platform/text/hud_fonts.h"

// Text on the HUD canvas: the text engine gives glyphs and coverage, this lays it over the canvas.
namespace brindlepot::platform {

// Lays `colour` over every pixel of the canvas by the buffer's coverage, like a shape layer.
void paint_coverage(HudCanvas& canvas, const CoverageBuffer& coverage, HudColour colour);

// One title or body line in the built-in font (geometry in design units): sanitised, cut with
// "…" to end by `max_x`, set from x 60 on `baseline`; bold passes merge by maximum coverage.
// `scratch`, of the canvas's size and all 0, is left all 0 again.
void draw_hud_text(HudCanvas& canvas, CoverageBuffer& scratch, const HudFonts& fonts, std::string_view text, float baseline, float size,
                   HudColour colour, float max_x, bool bold);

}  // namespace brindlepot::platform
