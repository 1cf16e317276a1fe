#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/shaping.h"

// The single-line texts of the HUD (title, body), drawn with the built-in font alone: no
// shaping, no kerning, each character advancing the pen by its own advance.
namespace brindlepot::platform {

// Characters the built-in font lacks become "·"; whitespace stays.
std::string sanitize_hud_text(const HudFonts& fonts, std::string_view text);

// The width in pixels of `text` set in `font` at `size` design units and display scale `scale`.
float measure_hud_text(const Font& font, std::u32string_view text, float size, float scale);

// The glyphs of one title or body line, in canvas pixels: `text` sanitised and, when it is wider
// than the room from x 60 to `max_x`, cut and ended with "…" (no whitespace before it); set from
// x 60 on `baseline` (design units). Bold adds a second pass 0.45 design units to the right.
std::vector<PositionedGlyph> layout_hud_text(const HudFonts& fonts, std::string_view text, float baseline,
                                             float size, float scale, float max_x, bool bold);

}  // namespace brindlepot::platform
