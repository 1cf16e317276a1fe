/*
 * Turns one title or body line into positioned glyphs, using a single font. Text is first reduced
 * to characters that font has, then cut to the available width, then placed character by
 * character. Measuring, cutting and placing share one width formula, so the line that was measured
 * is the line that is drawn.
 */
#include "platform/text/hud_line_text.h"

#include <array>

#include "platform/text/char_classes.h"

namespace brindlepot::platform {
namespace {

constexpr float kTextLeft = 60.0F;
constexpr float kBoldOffset = 0.45F;
constexpr char32_t kEllipsis = U'\u2026';
constexpr char32_t kMiddleDot = U'\u00B7';

// Size is the height of the ascender-to-descender span, so font units are divided by that span and
// not by units per em. An advance of 500 in a span of 1000 at size 20 and scale 1.5 gives 15
// pixels.
float char_width(const Font& font, char32_t c, float size, float scale) {
  const float span = static_cast<float>(font.ascender()) - static_cast<float>(font.descender());
  return static_cast<float>(font.advance(font.glyph_id(c))) * size * scale / span;
}

std::u32string fit(const Font& font, std::u32string text, float size, float scale, float max_x) {
  const float available = (max_x - kTextLeft) * scale;
  if (measure_hud_text(font, text, size, scale) <= available) return text;
  const float ellipsis = char_width(font, kEllipsis, size, scale);
  // Widths of the prefixes, summed from the left as measuring does, so a long text is cut in
  // one pass.
  std::size_t kept = 0;
  float width = 0.0F;
  for (std::size_t i = 0; i < text.size(); ++i) {
    width += char_width(font, text[i], size, scale);
    // The ellipsis is reserved at every step. With 100 pixels available, a 10-pixel ellipsis and
    // 12-pixel characters, seven are kept (84 + 10) and the eighth is refused (96 + 10).
    if (width + ellipsis > available) break;
    kept = i + 1;
  }
  text.resize(kept);
  while (!text.empty() && is_hud_whitespace(text.back())) text.pop_back();
  // When not even one character fits, the result is the ellipsis alone.
  text.push_back(kEllipsis);
  return text;
}

}  // namespace

std::string sanitize_hud_text(const HudFonts& fonts, std::string_view text) {
  std::u32string chars = decode_hud_text(text);
  for (char32_t& c : chars) {
    // Whitespace is exempt, so a space the font does not map is not turned into a visible dot.
    if (!is_hud_whitespace(c) && fonts.builtin().glyph_id(c) == 0) c = kMiddleDot;
  }
  return encode_hud_text(chars);
}

float measure_hud_text(const Font& font, std::u32string_view text, float size, float scale) {
  float width = 0.0F;
  for (const char32_t c : text) width += char_width(font, c, size, scale);
  return width;
}

std::vector<PositionedGlyph> layout_hud_text(const HudFonts& fonts, std::string_view text, float baseline,
                                             float size, float scale, float max_x, bool bold) {
  const Font& font = fonts.builtin_outlines();
  const std::u32string drawn = fit(font, decode_hud_text(sanitize_hud_text(fonts, text)), size, scale, max_x);
  std::vector<PositionedGlyph> glyphs;
  const std::array<float, 2> offsets{0.0F, kBoldOffset};
  for (std::size_t pass = 0; pass < (bold ? 2U : 1U); ++pass) {
    // Each pass restarts the pen, so the bold copy repeats the whole line at a fixed shift.
    float pen = (kTextLeft + offsets[pass]) * scale;
    for (const char32_t c : drawn) {
      glyphs.push_back(PositionedGlyph{&font, size * scale, pen, baseline * scale, font.glyph_id(c)});
      pen += char_width(font, c, size, scale);
    }
  }
  return glyphs;
}

}  // namespace brindlepot::platform
