#pragma once

// What the interface paints, as plain values: pure functions return these and tests read them
// without a GPU; one adapter (paint_adapter.h) adds them to the toolkit's draw lists.
#include <cstdint>
#include <variant>
#include <vector>

#include "app/interface/kit/texture_store.h"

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

// An opaque colour as the palette gives it, before any alpha.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour at `alpha`, premultiplied: fully transparent at 0, the colour itself at 255.
constexpr PremultipliedRgba premultiplied(Rgb colour, std::uint8_t alpha) {
  const auto scale = [alpha](std::uint8_t channel) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
  };
  return {scale(colour.r), scale(colour.g), scale(colour.b), alpha};
}
constexpr PremultipliedRgba opaque(Rgb colour) { return {colour.r, colour.g, colour.b, 255}; }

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

struct FilledCircle {
  Point centre;
  float radius = 0;
  PremultipliedRgba colour;
  bool operator==(const FilledCircle&) const = default;
};

struct CircleOutline {
  Point centre;
  float radius = 0;
  float width = 0;
  PremultipliedRgba colour;
  bool operator==(const CircleOutline&) const = default;
};

// An open stroke through the points in order; two points make a segment.
struct Polyline {
  std::vector<Point> points;
  float width = 0;
  PremultipliedRgba colour;
  bool operator==(const Polyline&) const = default;
};

// A rounded rectangle, filled when `fill` has alpha and outlined when `stroke_width` is positive.
struct RoundedRect {
  Rect rect;
  float radius = 0;
  PremultipliedRgba fill;
  float stroke_width = 0;
  PremultipliedRgba stroke;
  bool operator==(const RoundedRect&) const = default;
};

struct ColouredVertex {
  Point position;
  PremultipliedRgba colour;
  bool operator==(const ColouredVertex&) const = default;
};

// Triangles over `vertices`, three indices each, colours interpolated across a triangle.
struct TriangleMesh {
  std::vector<ColouredVertex> vertices;
  std::vector<std::uint32_t> indices;
  bool operator==(const TriangleMesh&) const = default;
};

using Shape = std::variant<FilledRect, FilledCircle, CircleOutline, Polyline, RoundedRect, TriangleMesh, TexturedQuad>;

}  // namespace brindlepot::app
