#include "platform/text/preview_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/hud_font_folder.h"
#include "support/scoped_env.h"

namespace brindlepot::platform {
namespace {

// Index passed to HudFonts::fallback; the font it returns is the one the Hebrew glyphs are
// expected to use.
constexpr std::size_t kSegoeUi = 5;

// Joined in order, the pieces of each row give the text back. Whitespace stays with the piece
// before it, and so does closing CJK punctuation, so a line can't begin with a full stop.
TEST(PreviewPieces, SplitAfterWhitespaceAndBetweenCjkCharacters) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"hello world", {"hello ", "world"}},
      {"hello   world  ", {"hello   ", "world  "}},
      {"\u4F60\u597D\u4E16\u754C", {"\u4F60", "\u597D", "\u4E16", "\u754C"}},  // 你好世界
      {"\u4F60\u597D\u3002", {"\u4F60", "\u597D\u3002"}},                      // 你好。
      {"\u4F60\u597D\uFF01ok", {"\u4F60", "\u597D\uFF01", "ok"}},               // 你好！ok
      {"ab\u4F60cd", {"ab", "\u4F60", "cd"}},
      {"\u4F60 \u597D", {"\u4F60 ", "\u597D"}},
      {"x", {"x"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The views are copied into strings because the expected pieces are strings and both vectors
    // must have one element type to compare.
    const std::vector<std::string_view> got = split_preview_pieces(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.pieces) << c.text;
  }
}

class PreviewWrap : public ::testing::Test {
 protected:
  HudFonts fonts;
};

TEST_F(PreviewWrap, BlankPreviewGivesNoLines) {
  // U+3000 is the ideographic space, so blank means more than ASCII whitespace.
  for (const char* preview : {"", "   ", " \t\n ", "\u3000"}) {
    EXPECT_TRUE(wrap_preview(fonts, preview, 1.0F).empty()) << preview;
  }
}

TEST_F(PreviewWrap, OnlyTheLastThreeLinesAreKept) {
  // Each word is wider than half a line, so every word takes a line of its own.
  std::string preview;
  for (char letter = 'a'; letter <= 'e'; ++letter) preview += std::string(40, letter) + " ";
  const std::vector<ShapedLine> lines = wrap_preview(fonts, preview, 1.0F);
  ASSERT_EQ(lines.size(), 3U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_FALSE(lines[i].glyphs.empty());
    EXPECT_EQ(lines[i].glyphs.front().glyph_id, fonts.builtin().glyph_id(static_cast<char32_t>('c' + i)));
    // The extra ten pixels leave room for the space after the word, which may pass the limit.
    EXPECT_LE(lines[i].width, 376.0F + 10.0F);
  }
}

TEST_F(PreviewWrap, TrailingWhitespaceMayHangPastTheLimit) {
  // Two words that fit only without the spaces after the second.
  const float a = shape_text_piece(fonts, std::string(20, 'n') + " ", 15.0F).width;
  // Room left on the line after the first word and its space, less half a pixel so that rounding
  // can't tip the second word over.
  const float word = 376.0F - a - 0.5F;
  // Grows to the longest run of n that still fits, which makes the test independent of the font's
  // actual widths.
  std::string second;
  while (shape_text_piece(fonts, second + "n", 15.0F).width <= word) second += "n";
  const std::string spaces(10, ' ');
  // Confirms the premise: with its ten spaces the second word does pass the limit, otherwise the
  // hanging case below would prove nothing.
  ASSERT_GT(shape_text_piece(fonts, second + spaces, 15.0F).width + a, 376.0F);
  const std::vector<ShapedLine> hanging = wrap_preview(fonts, std::string(20, 'n') + " " + second + spaces + "x", 1.0F);
  ASSERT_EQ(hanging.size(), 2U);
  // 20 letters and a space, the second word, and all ten spaces: none is dropped or moved to the
  // next line.
  EXPECT_EQ(hanging[0].glyphs.size(), 21 + second.size() + spaces.size());
  EXPECT_EQ(hanging[1].glyphs.size(), 1U);
  // One more n already exceeds the room less half a pixel; the second n makes the overflow
  // certain, so the whole word moves down.
  const std::vector<ShapedLine> wrapped = wrap_preview(fonts, std::string(20, 'n') + " " + second + "nn x", 1.0F);
  ASSERT_EQ(wrapped.size(), 2U);
  EXPECT_EQ(wrapped[0].glyphs.size(), 21U);
}

// A word that is too wide is neither broken nor dropped, and its neighbours don't share its line.
// At scale 2 the limit is 752 pixels and the text grows with it, so the lines come out the same.
TEST_F(PreviewWrap, WordWiderThanALineStandsAlone) {
  for (const float scale : {1.0F, 2.0F}) {
    const std::vector<ShapedLine> lines = wrap_preview(fonts, "hi " + std::string(80, 'm') + " ok", scale);
    ASSERT_EQ(lines.size(), 3U) << scale;
    EXPECT_LT(lines[0].width, 376.0F * scale);
    EXPECT_GT(lines[1].width, 376.0F * scale);
    EXPECT_EQ(lines[2].glyphs.size(), 2U);
  }
}

class RightToLeft : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::WindowsFontFolder* stand_ins = test::stand_in_font_folder();
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use fonts_
    // and hebrew_font_ unchecked.
    ASSERT_NE(stand_ins, nullptr) << test::kStandInFontsMissing;
    windir_.emplace("WINDIR", stand_ins->windir().string());
    fonts_.emplace();
    hebrew_font_ = fonts_->fallback(kSegoeUi);
    ASSERT_NE(hebrew_font_, nullptr);
  }

  // Optionals let SetUp choose the order, the variable first and then the fonts. Members are
  // destroyed in reverse, so the fonts go before the variable does.
  std::optional<test::ScopedEnv> windir_;
  std::optional<HudFonts> fonts_;
  const Font* hebrew_font_ = nullptr;
};

TEST_F(RightToLeft, HebrewPieceWithTwoRunsHasThemReversed) {
  // שלום12: a Hebrew run in the fallback font, then digits in the built-in font.
  const ShapedPiece piece = shape_text_piece(*fonts_, "\u05E9\u05DC\u05D5\u05DD12", 15.0F);
  EXPECT_TRUE(piece.right_to_left);
  ASSERT_EQ(piece.glyphs.size(), 6U);
  EXPECT_EQ(piece.glyphs[0].font, &fonts_->builtin());
  EXPECT_EQ(piece.glyphs[0].glyph_id, fonts_->builtin().glyph_id(U'1'));
  EXPECT_FLOAT_EQ(piece.glyphs[0].x, 0.0F);
  EXPECT_EQ(piece.glyphs[1].font, &fonts_->builtin());
  // Glyphs are stored as drawn, left to right: the two digits first, then four Hebrew letters,
  // each to the right of the last digit.
  for (std::size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(piece.glyphs[i].font, hebrew_font_) << i;
    EXPECT_GT(piece.glyphs[i].x, piece.glyphs[1].x) << i;
  }
  // The Hebrew run is drawn at the built-in font's pixels per em, not its own span.
  const float em = 1000.0F * 15.0F / (932.0F + 189.0F);
  // The em is 1000 × 15 / 1121, about 13.38 pixels; the scale is that em times the Hebrew font's
  // own ascender-to-descender span.
  EXPECT_NEAR(piece.glyphs[2].pixel_scale,
              em * (static_cast<float>(hebrew_font_->ascender()) - hebrew_font_->descender()) /
                  static_cast<float>(hebrew_font_->units_per_em()),
              1e-3);

  const ShapedPiece latin = shape_text_piece(*fonts_, "shalom12", 15.0F);
  EXPECT_FALSE(latin.right_to_left);
  // For the built-in font the same sum gives back the size asked for: 13.38 × 1.121 is 15.
  EXPECT_FLOAT_EQ(latin.glyphs[0].pixel_scale, 15.0F);
}

TEST_F(RightToLeft, LineOfTwoHebrewWordsAndOneLatinWordRunsRightToLeft) {
  // שלום עולם hello
  const std::vector<ShapedLine> lines =
      wrap_preview(*fonts_, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD hello", 1.0F);
  ASSERT_EQ(lines.size(), 1U);
  const ShapedLine& line = lines[0];
  EXPECT_TRUE(line.right_to_left);
  // Glyphs come piece by piece: the first word (with its space), the second, then "hello".
  ASSERT_EQ(line.glyphs.size(), 15U);
  // Both helpers take a half-open range of glyph indices and start from a value far outside the
  // line, so the first glyph replaces it.
  const auto max_x = [&](std::size_t from, std::size_t to) {
    float x = -1e9F;
    for (std::size_t i = from; i < to; ++i) x = std::max(x, line.glyphs[i].x);
    return x;
  };
  const auto min_x = [&](std::size_t from, std::size_t to) {
    float x = 1e9F;
    for (std::size_t i = from; i < to; ++i) x = std::min(x, line.glyphs[i].x);
    return x;
  };
  EXPECT_GT(min_x(0, 5), max_x(5, 10));   // the first word is right of the second
  EXPECT_GT(min_x(5, 10), max_x(10, 15));  // and the Latin word is leftmost
  // A right-to-left line still has its left edge at 0; no offset for alignment is built into the
  // glyph positions.
  EXPECT_NEAR(min_x(10, 15), 0.0F, 1e-3);
  EXPECT_EQ(line.glyphs[10].glyph_id, fonts_->builtin().glyph_id(U'h'));

  // With one Hebrew word between two Latin ones the line runs left to right, so a Hebrew piece
  // alone doesn't turn it.
  const std::vector<ShapedLine> mostly_latin = wrap_preview(*fonts_, "hello \u05E9\u05DC\u05D5\u05DD world", 1.0F);
  ASSERT_EQ(mostly_latin.size(), 1U);
  EXPECT_FALSE(mostly_latin[0].right_to_left);
  EXPECT_NEAR(mostly_latin[0].glyphs[0].x, 0.0F, 1e-3);
}

}  // namespace
}  // namespace brindlepot::platform
