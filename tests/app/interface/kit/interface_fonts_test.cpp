#include "app/interface/kit/interface_fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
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
    for (const float size : kStrongProportionalFontSizes) {
      out.push_back(fonts_->font(FontFamily::Proportional, size, true));
    }
    for (const float size : kStrongMonospaceFontSizes) out.push_back(fonts_->font(FontFamily::Monospace, size, true));
    return out;
  }

  static ImFontAtlas* atlas_;
  static InterfaceFonts* fonts_;
};

ImFontAtlas* InterfaceFontsTest::atlas_ = nullptr;
InterfaceFonts* InterfaceFontsTest::fonts_ = nullptr;

TEST_F(InterfaceFontsTest, EverySizeIsBakedOnceAtItsSize) {
  ASSERT_TRUE(atlas_->IsBuilt());
  EXPECT_EQ(atlas_->Fonts.Size,
            static_cast<int>(kProportionalFontSizes.size() + kMonospaceFontSizes.size() +
                             kStrongProportionalFontSizes.size() + kStrongMonospaceFontSizes.size()));
  EXPECT_EQ(atlas_->Fonts[0], fonts_->default_font());
  EXPECT_FLOAT_EQ(fonts_->default_font()->FontSize, kDefaultFontSize);
  EXPECT_FLOAT_EQ(fonts_->font(FontFamily::Monospace, 40)->FontSize, 40);
  EXPECT_FLOAT_EQ(fonts_->font(FontFamily::Proportional, 10.5f)->FontSize, 10.5f);
  EXPECT_NE(fonts_->font(FontFamily::Monospace, 12.5f), fonts_->font(FontFamily::Proportional, 13));
  EXPECT_EQ(fonts_->font(FontFamily::Monospace, 99), fonts_->default_font());
}

float width_in(ImFont* font, const char* text) {
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text).x;
}

// Strong text is the bold face at the same size, so it is wider than the regular face; a size
// without a bold face draws strong text in the regular one rather than the default font.
TEST_F(InterfaceFontsTest, StrongTextIsTheBoldFaceAtTheSameSize) {
  constexpr const char* kTitle = "Allow Windows input access";
  for (const float size : kStrongProportionalFontSizes) {
    ImFont* bold = fonts_->font(FontFamily::Proportional, size, true);
    ImFont* regular = fonts_->font(FontFamily::Proportional, size);
    EXPECT_NE(bold, regular) << size;
    EXPECT_FLOAT_EQ(bold->FontSize, size);
    EXPECT_GT(width_in(bold, kTitle), width_in(regular, kTitle) * 1.05f) << size;
  }
  EXPECT_NE(fonts_->font(FontFamily::Monospace, 40, true), fonts_->font(FontFamily::Monospace, 40));
  EXPECT_EQ(fonts_->font(FontFamily::Proportional, 13, true), fonts_->font(FontFamily::Proportional, 13));
  EXPECT_EQ(fonts_->font(FontFamily::Proportional, 99, true), fonts_->default_font());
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
