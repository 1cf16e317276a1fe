#pragma once

#include <cstdint>
#include <vector>

namespace brindlepot::platform {

// One stroke of the crossing ribbon in screen pixels: drawn widest and brightest at its head
// (x0, y0), tapering towards its tail (x1, y1).
struct RibbonSegment {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  float width = 0.0F;  // half-thickness at the head
  float alpha = 0.0F;  // 0…1

  bool operator==(const RibbonSegment&) const = default;
};

struct RibbonColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const RibbonColour&) const = default;
};

// What the ribbon renderer draws: the strokes in order and one colour for all of them.
struct CrossingRibbon {
  std::vector<RibbonSegment> segments;
  RibbonColour colour;

  bool operator==(const CrossingRibbon&) const = default;
};

// A segment the renderer skips: too faint or too thin to show.
constexpr bool ribbon_segment_visible(const RibbonSegment& segment) {
  return segment.alpha > 0.004F && segment.width > 0.2F;
}

}  // namespace brindlepot::platform
