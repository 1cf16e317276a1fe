#include "app/interface/kit/interface_fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

namespace brindlepot::app {
namespace {

// One atlas for the whole suite: baking every size takes a moment.
class InterfaceFontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    atlas_ = new ImFontAtlas();
    fonts_ = new InterfaceFonts(InterfaceFonts::bake(*atlas_, 1.0f));
  }
  static void TearDownTestSuite() {
    delete fonts_;
    delete atlas_;
  }

  static std::vector<ImFont*> every_font() {
    std::vector<ImFont*> out;
    for (const float size : kProportionalFontSizes) out.push_back(fonts_->font(FontFamily::Proportional, size));
    for (const float size : kMonospaceFontSizes) out.push_back(fonts_->font(FontFamily::Monospace, size));
    return out;
  }

  static ImFontAtlas* atlas_;
  static InterfaceFonts* fonts_;
};

ImFontAtlas* InterfaceFontsTest::atlas_ = nullptr;
InterfaceFonts* InterfaceFontsTest::fonts_ = nullptr;

TEST_F(InterfaceFontsTest, EverySizeIsBakedOnceAtItsSize) {
  ASSERT_TRUE(atlas_->IsBuilt());
  EXPECT_EQ(atlas_->Fonts.Size, static_cast<int>(kProportionalFontSizes.size() + kMonospaceFontSizes.size()));
  EXPECT_EQ(atlas_->Fonts[0], fonts_->default_font());
  EXPECT_FLOAT_EQ(fonts_->default_font()->FontSize, kDefaultFontSize);
  EXPECT_FLOAT_EQ(fonts_->font(FontFamily::Monospace, 40)->FontSize, 40);
  EXPECT_FLOAT_EQ(fonts_->font(FontFamily::Proportional, 10.5f)->FontSize, 10.5f);
  EXPECT_NE(fonts_->font(FontFamily::Monospace, 12.5f), fonts_->font(FontFamily::Proportional, 13));
  EXPECT_EQ(fonts_->font(FontFamily::Monospace, 99), fonts_->default_font());
}

TEST_F(InterfaceFontsTest, EveryIconTheInterfaceUsesMapsToAGlyphInEveryFont) {
  for (ImFont* font : every_font()) {
    for (const char16_t code_point : kInterfaceIconCodePoints) {
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(code_point)), nullptr)
          << "U+" << std::hex << static_cast<int>(code_point) << " at " << font->FontSize;
    }
  }
}

TEST_F(InterfaceFontsTest, TypographicPunctuationAndScriptsAreBaked) {
  const ImWchar wanted[] = {u'A', u'é', u'Ł', u'Ω', u'Ж', u'’', u'“', u'”', u'—', u'…', u'•', u'·', u'×', u'≈', u'→'};
  for (ImFont* font : every_font()) {
    for (const ImWchar c : wanted) {
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c << " at " << font->FontSize;
    }
  }
  // Other scripts show the missing-glyph box instead.
  EXPECT_EQ(fonts_->default_font()->FindGlyphNoFallback(u'漢'), nullptr);
}

}  // namespace
}  // namespace brindlepot::app
