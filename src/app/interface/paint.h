#pragma once

// What the interface paints, as plain values: pure functions return these and tests read them
// without a GPU; one adapter (paint_adapter.h) adds them to the toolkit's draw lists.
#include <cstdint>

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

}  // namespace brindlepot::app
