#include "platform/text/hud_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "core/base/log.h"
#include "core/base/path_display.h"
#include "support/hud_font_folder.h"
#include "support/scoped_env.h"
#include "platform/text/shaping.h"

namespace brindlepot::platform {
namespace {

constexpr std::size_t kMsyh = 0;
constexpr std::size_t kNirmalaTtf = 4;
constexpr std::size_t kSegoeUi = 5;

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HudFonts, BuiltinFontHasTheUbuntuLightMetrics) {
  HudFonts fonts;
  for (const Font* font : {&fonts.builtin(), &fonts.builtin_outlines()}) {
    EXPECT_EQ(font->units_per_em(), 1000);
    EXPECT_EQ(font->ascender(), 932);
    EXPECT_EQ(font->descender(), -189);
    EXPECT_NE(font->glyph_id(U'a'), 0);
    EXPECT_NE(font->glyph_id(U'\u2026'), 0);
    EXPECT_NE(font->glyph_id(U'\u00B7'), 0);
    EXPECT_EQ(font->glyph_id(U'\u4F60'), 0);  // 你: no CJK in the built-in font
  }
}

TEST(HudFonts, ParseFontRefusesBytesThatAreNoFont) {
  for (const std::string& bytes : {std::string(), std::string("not a font at all"), std::string(4096, '\0')}) {
    const auto font = parse_font(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_FALSE(font.has_value()) << bytes.size();
    EXPECT_EQ(font.error().kind(), FontError::Kind::Parse);
    EXPECT_TRUE(font.error().message().starts_with("could not parse the font: ")) << font.error().message();
  }
}

TEST(HudFonts, WithoutWindirTheChainLooksUnderCWindowsFonts) {
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative")}) {
    const test::ScopedEnv windir("WINDIR", value);
    EXPECT_EQ(hud_font_path("msyh.ttc"), std::filesystem::path("C:\\Windows") / "Fonts" / "msyh.ttc")
        << value.value_or("(unset)");
  }
}

TEST(HudFonts, EachCharacterTakesTheFirstFontOfTheChainThatHasIt) {
  const test::WindowsFontFolder* stand_ins = test::stand_in_font_folder();
  ASSERT_NE(stand_ins, nullptr) << test::kStandInFontsMissing;
  const test::ScopedEnv windir("WINDIR", stand_ins->windir().string());
  EXPECT_EQ(hud_font_path("arial.ttf"), stand_ins->fonts() / "arial.ttf");
  HudFonts fonts;
  ASSERT_NE(fonts.fallback(kMsyh), nullptr);
  ASSERT_NE(fonts.fallback(kNirmalaTtf), nullptr);
  ASSERT_NE(fonts.fallback(kSegoeUi), nullptr);
  struct Case {
    char32_t c;
    const Font* want;
  };
  const Case cases[] = {
      {U'a', &fonts.builtin()},
      {U'\u00E9', &fonts.builtin()},           // é
      {U'\u4F60', fonts.fallback(kMsyh)},      // 你
      {U'\u3002', fonts.fallback(kMsyh)},      // 。
      {U'\u0915', fonts.fallback(kNirmalaTtf)},  // क
      {U'\u05E9', fonts.fallback(kSegoeUi)},   // ש
      {U'\u0628', fonts.fallback(kSegoeUi)},   // ب
      {U'\U0010FFFD', nullptr},                // private use: no font has it
  };
  for (const Case& c : cases) EXPECT_EQ(fonts.font_for_char(c.c), c.want) << static_cast<std::uint32_t>(c.c);
  EXPECT_EQ(fonts.fallback(1), nullptr);  // YuGothR.ttc is not there
}

TEST(HudFonts, AnAbsentFontStaysAbsentForTheLifeOfItsSlot) {
  test::WindowsFontFolder folder;
  const test::ScopedEnv windir("WINDIR", folder.windir().string());
  HudFonts fonts;
  EXPECT_EQ(fonts.font_for_char(U'\u4F60'), nullptr);
  ASSERT_TRUE(folder.copy_in("msyh.ttc", test::debian_stand_in_fonts()[0].second));
  EXPECT_EQ(fonts.font_for_char(U'\u4F60'), nullptr);

  HudFonts fresh;
  EXPECT_EQ(fresh.font_for_char(U'\u4F60'), fresh.fallback(kMsyh));
  EXPECT_NE(fresh.fallback(kMsyh), nullptr);
}

TEST(HudFonts, AnUnparsableFontIsLoggedAndAbsent) {
  test::WindowsFontFolder folder;
  write_file(folder.fonts() / "msyh.ttc", "this is not a font");
  const test::ScopedEnv windir("WINDIR", folder.windir().string());
  core::log::ScopedCapture capture(core::log::Level::Debug);
  HudFonts fonts;

  // Text the built-in font covers never opens a fallback.
  shape_text_piece(fonts, "Listening, hello world!", 15.0F);
  EXPECT_FALSE(capture.sink().contains("dictation font unusable"));

  EXPECT_EQ(fonts.font_for_char(U'\u4F60'), nullptr);
  EXPECT_EQ(fonts.font_for_char(U'\u597D'), nullptr);  // 好: the slot is not tried again
  ASSERT_EQ(capture.sink().count("dictation font unusable"), 1U);
  const core::log::Event event = capture.sink().events().front();
  EXPECT_EQ(event.level, core::log::Level::Debug);
  EXPECT_EQ(event.target, "brindlepot_platform::dictation_hud");
  const auto* path = event.field("path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::get<std::string>(*path), core::path_display(folder.fonts() / "msyh.ttc"));
}

}  // namespace
}  // namespace brindlepot::platform
