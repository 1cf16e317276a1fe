#pragma once

// The editor's state colours and its painted text, shared by its keys and chips.
#include <cstdint>
#include <string>
#include <vector>

#include "app/interface/kit/paint.h"
#include "app/interface/kit/ui.h"

namespace brindlepot::app {

inline constexpr Rgb kEditorBlue{50, 206, 247};
inline constexpr Rgb kEditorMint{80, 210, 190};
inline constexpr Rgb kEditorAmber{255, 192, 94};
inline constexpr Rgb kDictateOrange{255, 128, 32};

// The page's text styles.
inline constexpr TextStyle kHeadingText(18);
inline constexpr TextStyle kSmallText(12, {159, 174, 195});
constexpr TextStyle coloured_text(Rgb colour) {
  return TextStyle(kDefaultFontSize, colour);
}

// The colour at an alpha given as a fraction of 255 that need not be whole.
constexpr PremultipliedRgba with_alpha(Rgb colour, float alpha) {
  const float clamped = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
  return premultiplied(colour, static_cast<std::uint8_t>(clamped + 0.5f));
}

// The colour scaled towards black, as an opaque text at that opacity looks on the dark panels.
constexpr Rgb dimmed(Rgb colour, float opacity) {
  const auto scale = [opacity](std::uint8_t channel) { return static_cast<std::uint8_t>(channel * opacity + 0.5f); };
  return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

// Where `anchor` sits on a text's box: its centre, or the middle of its top or bottom edge.
enum class TextPlacement : std::uint8_t { Centre, TopCentre, BottomCentre };

// A text of a painted key or chip, placed by an anchor; wrapped lines are each centred.
struct PlacedText {
  std::string text;
  float size = 14;
  Rgb colour;
  Point anchor;
  TextPlacement placement = TextPlacement::Centre;
  float wrap_width = 0;  // 0: one line
  bool operator==(const PlacedText&) const = default;
};

struct Painting {
  std::vector<Shape> shapes;
  std::vector<PlacedText> texts;
};

// Paints the shapes, then the texts over them, in the current window.
void draw_painting(Ui& ui, const Painting& painting);

}  // namespace brindlepot::app
