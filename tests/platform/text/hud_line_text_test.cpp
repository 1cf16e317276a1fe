#include "platform/text/hud_line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/coverage_buffer.h"

namespace brindlepot::platform {
namespace {

class HudLineText : public ::testing::Test {
 protected:
  std::vector<std::uint16_t> glyph_ids(const std::string& text, float max_x, bool bold = false) const {
    std::vector<std::uint16_t> ids;
    for (const PositionedGlyph& glyph : layout_hud_text(fonts, text, 25.0F, 15.0F, 1.0F, max_x, bold)) {
      ids.push_back(glyph.glyph_id);
    }
    return ids;
  }
  std::vector<std::uint16_t> ids_of(std::u32string_view text) const {
    std::vector<std::uint16_t> ids;
    for (const char32_t c : text) ids.push_back(fonts.builtin().glyph_id(c));
    return ids;
  }

  HudFonts fonts;
};

TEST_F(HudLineText, CharactersTheBuiltinFontLacksBecomeMiddleDots) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"Listening", "Listening"},
      {"\u4F60\u597D", "\u00B7\u00B7"},                        // 你好
      {"Caf\u00E9 \u05E9\u05DC\u05D5\u05DD", "Caf\u00E9 \u00B7\u00B7\u00B7\u00B7"},  // Café שלום
      {"a\u3000b\tc", "a\u3000b\tc"},                          // whitespace stays, covered or not
      {"bad \xFF byte", "bad \u00B7 byte"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_hud_text(fonts, c.text), c.want) << c.text;
}

TEST_F(HudLineText, MeasuringAddsTheAdvancesAtTheSizeAndScale) {
  const Font& font = fonts.builtin();
  const float one = measure_hud_text(font, U"a", 15.0F, 1.0F);
  EXPECT_NEAR(one, static_cast<float>(font.advance(font.glyph_id(U'a'))) * 15.0F / 1121.0F, 1e-4);
  EXPECT_NEAR(measure_hud_text(font, U"aaa", 15.0F, 2.0F), 6.0F * one, 1e-3);
  EXPECT_EQ(measure_hud_text(font, U"", 15.0F, 1.0F), 0.0F);
}

TEST_F(HudLineText, TextThatFitsIsSetWholeFromX60) {
  const std::vector<PositionedGlyph> glyphs = layout_hud_text(fonts, "Writing", 25.0F, 15.0F, 2.0F, 240.0F, false);
  ASSERT_EQ(glyphs.size(), 7U);
  EXPECT_FLOAT_EQ(glyphs[0].x, 120.0F);
  EXPECT_FLOAT_EQ(glyphs[0].y, 50.0F);
  EXPECT_FLOAT_EQ(glyphs[0].pixel_scale, 30.0F);
  EXPECT_EQ(glyphs[0].font, &fonts.builtin_outlines());
  EXPECT_NEAR(glyphs[1].x - glyphs[0].x, measure_hud_text(fonts.builtin(), U"W", 15.0F, 2.0F), 1e-4);
}

TEST_F(HudLineText, TextThatDoesNotFitEndsInAnEllipsisWithNoSpaceBeforeIt) {
  // The spaces fill the room, so the cut lands among them; they go before the "…".
  EXPECT_EQ(glyph_ids("Hello" + std::string(200, ' ') + "world", 240.0F), ids_of(U"Hello\u2026"));
  const std::vector<std::uint16_t> cut = glyph_ids(std::string(100, 'x'), 240.0F);
  ASSERT_GT(cut.size(), 2U);
  EXPECT_EQ(cut.back(), fonts.builtin().glyph_id(U'\u2026'));
  EXPECT_LT(cut.size(), 100U);
  // The longest prefix that fits with the "…": one more character would not.
  const Font& font = fonts.builtin();
  const std::u32string kept(cut.size() - 1, U'x');
  EXPECT_LE(measure_hud_text(font, kept + U"\u2026", 15.0F, 1.0F), 180.0F);
  EXPECT_GT(measure_hud_text(font, kept + U"x\u2026", 15.0F, 1.0F), 180.0F);
  // When nothing fits, only the "…" is drawn.
  EXPECT_EQ(glyph_ids("Writing", 61.0F), ids_of(U"\u2026"));
}

TEST_F(HudLineText, BoldIsASecondPass045UnitsRight) {
  const std::vector<PositionedGlyph> regular = layout_hud_text(fonts, "Listening", 25.0F, 15.0F, 2.0F, 240.0F, false);
  const std::vector<PositionedGlyph> bold = layout_hud_text(fonts, "Listening", 25.0F, 15.0F, 2.0F, 240.0F, true);
  ASSERT_EQ(bold.size(), 2 * regular.size());
  for (std::size_t i = 0; i < regular.size(); ++i) {
    EXPECT_FLOAT_EQ(bold[i].x, regular[i].x);
    EXPECT_NEAR(bold[regular.size() + i].x, regular[i].x + 0.9F, 1e-4);
    EXPECT_EQ(bold[regular.size() + i].glyph_id, regular[i].glyph_id);
  }
}

TEST_F(HudLineText, OverlappingCoverageAddsUpForPreviewsAndTakesTheLargerForTitles) {
  // The same glyph twice on the same place: the overlap of a combining mark over its base at
  // its extreme.
  const PositionedGlyph glyph{&fonts.builtin(), 15.0F, 3.0F, 14.0F, fonts.builtin().glyph_id(U'o')};
  CoverageBuffer once(24, 20);
  once.add_glyph(glyph, 0.0F, 0.0F, CoverageRule::Sum);
  struct Case {
    CoverageRule rule;
    float (*expected)(float);
  };
  const Case cases[] = {
      {CoverageRule::Sum, [](float c) { return std::min(2.0F * c, 1.0F); }},
      {CoverageRule::Maximum, [](float c) { return c; }},
  };
  for (const Case& c : cases) {
    CoverageBuffer twice(24, 20);
    twice.add_glyph(glyph, 0.0F, 0.0F, c.rule);
    twice.add_glyph(glyph, 0.0F, 0.0F, c.rule);
    int partial = 0;
    for (std::uint32_t row = 0; row < 20; ++row) {
      for (std::uint32_t column = 0; column < 24; ++column) {
        const float single = once.at(column, row);
        EXPECT_NEAR(twice.at(column, row), c.expected(single), 1e-6) << column << "," << row;
        EXPECT_LE(twice.at(column, row), 1.0F);
        if (single > 0.1F && single < 0.5F) ++partial;
      }
    }
    EXPECT_GT(partial, 0);  // the edge pixels, where the rules differ, are there
  }
}

TEST_F(HudLineText, GlyphPixelsOutsideTheBufferAreSkipped) {
  CoverageBuffer buffer(8, 8);
  const std::uint16_t id = fonts.builtin().glyph_id(U'M');
  buffer.add_glyph({&fonts.builtin(), 40.0F, -10.0F, 30.0F, id}, 0.0F, 0.0F, CoverageRule::Maximum);
  buffer.add_glyph({&fonts.builtin(), 40.0F, 4.0F, 4.0F, id}, 0.0F, 0.0F, CoverageRule::Maximum);
  float total = 0.0F;
  for (std::uint32_t row = 0; row < 8; ++row) {
    for (std::uint32_t column = 0; column < 8; ++column) total += buffer.at(column, row);
  }
  EXPECT_GT(total, 0.0F);
}

}  // namespace
}  // namespace brindlepot::platform
