#pragma once

// What the interface paints, as plain values: pure functions return these and tests read them
// without a GPU; one adapter (paint_adapter.h) adds them to the toolkit's draw lists.
#include <cstdint>
#include <string>
#include <variant>

#include "app/interface/texture_store.h"

namespace brindlepot::app {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  Point min;
  Point max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool operator==(const Rect&) const = default;
};

// Premultiplied: each colour channel already multiplied by alpha, as the painting rules give
// them. The adapter converts to the toolkit's straight alpha at the draw boundary.
struct PremultipliedRgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const PremultipliedRgba&) const = default;
};

struct FilledRect {
  Rect rect;
  PremultipliedRgba colour;
  bool operator==(const FilledRect&) const = default;
};

// A texture drawn into a rectangle, texture coordinates (0, 0)–(1, 1), multiplied by `tint`.
struct TexturedQuad {
  Rect rect;
  TextureHandle texture;
  PremultipliedRgba tint{255, 255, 255, 255};
  bool operator==(const TexturedQuad&) const = default;
};

// Shapes of the drawings made of rounded panels, strokes, dots and text (the keyboard editor's
// keys and chips). Text is placed by an anchor; the adapter measures it with the toolkit's font.
struct RoundedRect {
  Rect rect;
  float corner = 0;
  PremultipliedRgba fill;
  bool operator==(const RoundedRect&) const = default;
};

struct RoundedOutline {
  Rect rect;
  float corner = 0;
  float thickness = 1;
  PremultipliedRgba colour;
  bool operator==(const RoundedOutline&) const = default;
};

struct LineSegment {
  Point from;
  Point to;
  float thickness = 1;
  PremultipliedRgba colour;
  bool operator==(const LineSegment&) const = default;
};

struct FilledCircle {
  Point centre;
  float radius = 0;
  PremultipliedRgba colour;
  bool operator==(const FilledCircle&) const = default;
};

// Where `anchor` sits on the text's box: its centre, the middle of its top edge, or the middle
// of its bottom edge (the last line's bottom for wrapped text).
enum class TextPlacement : std::uint8_t { Centre, TopCentre, BottomCentre };

struct PaintedText {
  std::string text;
  float size = 14;
  PremultipliedRgba colour;
  Point anchor;
  TextPlacement placement = TextPlacement::Centre;
  float wrap_width = 0;  // 0: one line; otherwise each wrapped line is centred on the anchor
  bool operator==(const PaintedText&) const = default;
};

using Shape = std::variant<RoundedRect, RoundedOutline, LineSegment, FilledCircle, PaintedText>;

// A colour given as RGB with alpha a, premultiplied by a / 255.
constexpr PremultipliedRgba premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
  const float a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
  const auto scale = [a](std::uint8_t channel) {
    return static_cast<std::uint8_t>(channel * a / 255.0f + 0.5f);
  };
  return {scale(r), scale(g), scale(b), static_cast<std::uint8_t>(a + 0.5f)};
}

}  // namespace brindlepot::app
