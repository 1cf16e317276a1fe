#pragma once

// The interface's fonts, baked once into the toolkit's atlas at the window's content scale:
// DejaVu Sans (the default, proportional) and DejaVu Sans Mono at every size the pages use, their
// bold faces at the sizes strong text uses, each with the icon font merged in so icons render
// inside any label. Scripts outside the baked ranges show the missing-glyph box.
#include <array>
#include <cstdint>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace brindlepot::app {

// Sizes in points the pages use with the proportional font (kDefaultFontSize is the default).
inline constexpr float kDefaultFontSize = 14.0f;
inline constexpr std::array<float, 17> kProportionalFontSizes = {10.5f, 11, 12, 13, 14, 15, 16, 17, 18,
                                                                19,    20, 21, 22, 24, 28, 30, 36};
inline constexpr std::array<float, 2> kMonospaceFontSizes = {12.5f, 40};
// The sizes strong text (titles, primary buttons, the pairing code) is drawn at, in the bold faces.
inline constexpr std::array<float, 5> kStrongProportionalFontSizes = {14, 18, 19, 21, 22};
inline constexpr std::array<float, 1> kStrongMonospaceFontSizes = {40};

// The icon font's private-use code points the interface draws; only these are baked.
inline constexpr std::array<char16_t, 36> kInterfaceIconCodePoints = {
    0xE030, 0xE036, 0xE058, 0xE06C, 0xE08A, 0xE094, 0xE0A0, 0xE0AE, 0xE0F8, 0xE184, 0xE18A, 0xE196,
    0xE198, 0xE1FC, 0xE20C, 0xE272, 0xE2C2, 0xE2D8, 0xE2E2, 0xE326, 0xE434, 0xE44A, 0xE44C, 0xE45A,
    0xE472, 0xE474, 0xE538, 0xE560, 0xE5A4, 0xE5A6, 0xE602, 0xE626, 0xE69A, 0xE7C8, 0xE8BE, 0xE958};

enum class FontFamily : std::uint8_t { Proportional, Monospace };

class InterfaceFonts {
 public:
  // Adds every font to `atlas` (which must not be built yet) and builds it. The font files are
  // the embedded ones and stay owned by the program image.
  static InterfaceFonts bake(ImFontAtlas& atlas, float content_scale);

  // The font of that family and size in points, bold when `strong`; a strong size without a bold
  // face gives the regular one, and a size never baked the default font.
  ImFont* font(FontFamily family, float size, bool strong = false) const;
  ImFont* default_font() const { return default_; }

 private:
  struct Baked {
    FontFamily family;
    float size;
    bool strong;
    ImFont* font;
  };
  std::vector<Baked> fonts_;
  ImFont* default_ = nullptr;
};

}  // namespace brindlepot::app
