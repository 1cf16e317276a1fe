#include "platform/overlays/dictation_hud_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/hud_font_folder.h"
#include "support/overlay_golden.h"
#include "support/overlay_pixels.h"
#include "support/overlay_png.h"
#include "support/scoped_env.h"

namespace brindlepot::platform {
namespace {

using test::Bgra;
using test::pixel_at;

void expect_pixel(const OverlayFrame& frame, std::uint32_t x, std::uint32_t y, const Bgra& want,
                  const std::string& what) {
  test::expect_near(pixel_at(frame, x, y), want, what + " at " + std::to_string(x) + "," + std::to_string(y));
}

constexpr Bgra kAccent{32, 128, 255, 255};
constexpr Bgra kErrorBadge{94, 192, 255, 255};
constexpr Bgra kIdle{84, 70, 52, 255};
constexpr Bgra kLight{246, 242, 236, 255};
constexpr Bgra kDark{39, 27, 15, 255};
constexpr Bgra kPanel{37, 26, 14, 242};  // (15, 27, 39) at 0.95

// Text ink on the dark panel: light grey pixels (the outline, separator and orange parts are not).
bool is_ink(const OverlayFrame& frame, std::uint32_t x, std::uint32_t y) {
  const Bgra p = pixel_at(frame, x, y);
  return std::min({p[0], p[1], p[2]}) > 100;
}

// The columns holding ink in rows [top, bottom), or none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ink_columns(const OverlayFrame& frame, std::uint32_t top,
                                                                   std::uint32_t bottom, std::uint32_t left = 0) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> span;
  for (std::uint32_t y = top; y < bottom; ++y) {
    for (std::uint32_t x = left; x < frame.width; ++x) {
      if (!is_ink(frame, x, y)) continue;
      if (!span) span.emplace(x, x);
      span->first = std::min(span->first, x);
      span->second = std::max(span->second, x);
    }
  }
  return span;
}

std::string five_line_preview() {
  std::string preview;
  for (char letter = 'a'; letter <= 'e'; ++letter) preview += std::string(40, letter) + " ";
  return preview;
}

class DictationHudRendering : public ::testing::Test {
 protected:
  OverlayFrame render(std::string_view title, std::string_view body, HudTone tone, std::string_view preview = "",
                      float scale = 1.0F) {
    return DictationHudRenderer(fonts).render(title, body, tone, preview, scale);
  }

  HudFonts fonts;
};

TEST_F(DictationHudRendering, SizeFollowsThePreviewLinesAndTheScaleHeldToItsRange) {
  struct Case {
    std::string preview;
    float scale;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {"", 1.0F, 320, 58},
      {"   ", 1.0F, 320, 58},
      {"hello world", 1.0F, 420, 89},
      {five_line_preview(), 1.0F, 420, 131},
      {"", 0.3F, 160, 29},
      {"", 5.0F, 1280, 232},
      {"hello", 1.25F, 525, 111},  // 89 × 1.25 = 111.25
      {"", std::numeric_limits<float>::quiet_NaN(), 320, 58},
  };
  for (const Case& c : cases) {
    const OverlayFrame frame = render("Listening", "Speak now", HudTone::listening(40), c.preview, c.scale);
    EXPECT_EQ(frame.width, c.width) << c.preview << " at " << c.scale;
    EXPECT_EQ(frame.height, c.height) << c.preview << " at " << c.scale;
    EXPECT_EQ(frame.pixels.size(), std::size_t{c.width} * c.height * 4);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
  }
}

TEST_F(DictationHudRendering, WritingDotsLightTheStepModuloThree) {
  // Dots at x 264, 276 and 288 on y 29.
  struct Case {
    std::uint32_t step;
    std::uint32_t lit;
  };
  for (const Case c : {Case{0, 0}, Case{4, 1}, Case{2, 2}, Case{4'294'967'295U, 0}}) {
    const OverlayFrame frame = render("Writing\u2026", "Turning speech into text", HudTone::writing(c.step));
    for (std::uint32_t i = 0; i < 3; ++i) {
      expect_pixel(frame, 264 + 12 * i, 29, i == c.lit ? kAccent : kIdle, "step " + std::to_string(c.step));
    }
    test::dump_overlay_png(frame, "dictation_hud_writing_" + std::to_string(c.step));
  }
}

TEST_F(DictationHudRendering, ListeningBarsGrowFromTheirMiddles) {
  // The middle bar (x 276, 24 high: y 17 to 41) and the first (x 256.8, 10.8 high).
  struct Case {
    std::uint8_t level;
    std::uint32_t x;
    std::uint32_t y;
    Bgra want;
  };
  const Case cases[] = {
      {250, 276, 18, kAccent}, {250, 276, 39, kAccent}, {250, 256, 25, kAccent},
      {100, 276, 18, kAccent},
      {0, 276, 29, kAccent},   // the 3-unit pill, y 27.5 to 30.5
      {0, 276, 18, kIdle},     {0, 276, 26, kIdle},    {0, 276, 31, kIdle},
      {50, 276, 29, kAccent},  {50, 276, 18, kIdle},   // g = 13.5: y 22.25 to 35.75
      {50, 276, 23, kAccent},
  };
  for (const Case& c : cases) {
    const OverlayFrame frame = render("Listening", "Speak now", HudTone::listening(c.level));
    expect_pixel(frame, c.x, c.y, c.want, "level " + std::to_string(c.level));
  }
  for (const std::uint8_t level : {0, 50, 250}) {
    test::dump_overlay_png(render("Listening", "Speak now", HudTone::listening(level)),
                           "dictation_hud_listening_" + std::to_string(level));
  }
}

TEST_F(DictationHudRendering, ErrorToneHasALightBadgeADarkMicrophoneAndNoStatus) {
  const OverlayFrame error = render("Dictation failed", "The microphone is not available", HudTone::error());
  const OverlayFrame listening = render("Dictation failed", "The microphone is not available", HudTone::listening(100));
  expect_pixel(error, 20, 29, kErrorBadge, "badge");
  expect_pixel(listening, 20, 29, kAccent, "badge");
  expect_pixel(error, 31, 25, kDark, "microphone head");
  expect_pixel(listening, 31, 25, kLight, "microphone head");
  expect_pixel(error, 31, 39, kDark, "microphone base");
  for (const std::uint32_t x : {256U, 264U, 276U, 288U, 295U}) expect_pixel(error, x, 29, kPanel, "no status");
  test::dump_overlay_png(error, "dictation_hud_error");
}

TEST_F(DictationHudRendering, LongBodyIsCutWithAnEllipsisBeforeTheTextLimit) {
  const std::string body = "Couldn\u2019t type the text \u2014 the window that had the focus refused the typed keys";
  const OverlayFrame error = render("Dictation failed", body, HudTone::error());
  const auto error_ink = ink_columns(error, 31, 47, 50);
  ASSERT_TRUE(error_ink.has_value());
  EXPECT_GE(error_ink->first, 60U);
  EXPECT_LE(error_ink->second, 298U);  // R = 320 − 22
  EXPECT_GE(error_ink->second, 280U);

  const OverlayFrame writing = render("Writing\u2026", body, HudTone::writing(0));
  const auto writing_ink = ink_columns(writing, 31, 47, 50);
  ASSERT_TRUE(writing_ink.has_value());
  EXPECT_LE(writing_ink->second, 240U);  // R = 320 − 80, room for the status element
  EXPECT_GE(writing_ink->second, 222U);
  test::dump_overlay_png(error, "dictation_hud_error_long_body");
}

TEST_F(DictationHudRendering, TitleOfCharactersTheFontLacksIsDrawnAsMiddleDots) {
  const OverlayFrame dots = render("\u00B7\u00B7\u00B7", "", HudTone::writing(0));
  EXPECT_EQ(render("\u4F60\u597D\u5417", "", HudTone::writing(0)), dots);
  EXPECT_NE(render("abc", "", HudTone::writing(0)), dots);
}

TEST_F(DictationHudRendering, PreviewLinesStartAtTheLeftMargin) {
  const OverlayFrame frame = render("Listening", "Speak now", HudTone::listening(60), "hello world");
  const auto ink = ink_columns(frame, 62, 89);
  ASSERT_TRUE(ink.has_value());
  EXPECT_GE(ink->first, 22U);
  EXPECT_LE(ink->first, 25U);
  expect_pixel(frame, 210, 57, {75, 61, 44, 252}, "separator");  // (52, 70, 84) at 0.8 over the panel
}

class DictationHudScripts : public DictationHudRendering {
 protected:
  void SetUp() override {
    const test::WindowsFontFolder* stand_ins = test::stand_in_font_folder();
    ASSERT_NE(stand_ins, nullptr) << test::kStandInFontsMissing;
    windir_.emplace("WINDIR", stand_ins->windir().string());
  }

  std::optional<test::ScopedEnv> windir_;
};

TEST_F(DictationHudScripts, RightToLeftPreviewLineEndsAtTheRightMargin) {
  // שלום עולם
  const OverlayFrame frame = render("Listening", "Speak now", HudTone::listening(60), "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
  ASSERT_EQ(frame.height, 89U);
  const auto ink = ink_columns(frame, 62, 89);
  ASSERT_TRUE(ink.has_value());
  EXPECT_LE(ink->second, 398U);  // width − 22
  EXPECT_GE(ink->second, 393U);
  EXPECT_GT(ink->first, 200U);
  test::dump_overlay_png(frame, "dictation_hud_right_to_left");
}

TEST_F(DictationHudScripts, StatesMatchTheirGoldens) {
  const std::string mixed = "Dictation works in many scripts: \u4F60\u597D\u4E16\u754C\u3002 "
                            "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E, "
                            "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and caf\u00E9 au lait";
  struct Case {
    const char* name;
    std::string title;
    std::string body;
    HudTone tone;
    std::string preview;
    float scale;
  };
  const Case cases[] = {
      {"dictation_hud_listening_mixed_preview", "Listening", "Release the key to insert the text",
       HudTone::listening(70), mixed, 1.0F},
      {"dictation_hud_listening_mixed_preview_x2", "Listening", "Release the key to insert the text",
       HudTone::listening(35), mixed, 2.0F},
      {"dictation_hud_writing", "Writing\u2026", "Turning speech into text", HudTone::writing(1), "", 1.0F},
      {"dictation_hud_error_cut", "Dictation isn\u2019t available right now",
       "Couldn\u2019t type the text \u2014 the window that had the focus refused the typed keys", HudTone::error(), "",
       1.5F},
      {"dictation_hud_right_to_left_line", "Listening", "Speak now", HudTone::listening(0),
       "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD hello", 1.0F},
  };
  for (const Case& c : cases) {
    const OverlayFrame frame = render(c.title, c.body, c.tone, c.preview, c.scale);
    EXPECT_EQ(test::compare_with_golden(frame, c.name), "");
  }
}

}  // namespace
}  // namespace brindlepot::platform
