#include "platform/overlays/crossing_ribbon_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "platform/overlays/pixel_math.h"

namespace brindlepot::platform {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr float kShownCoverage = 0.002F;

// How far a stroke's glow reaches beyond its centre line. NaN widths reach the minimum.
double glow_margin(double half_width) { return std::fmax(half_width * 1.7, 0.5) + 1.0; }

// Running bounds that a NaN never replaces.
struct Bounds {
  double min = std::numeric_limits<double>::max();
  double max = -std::numeric_limits<double>::max();

  void take(double low, double high) {
    if (low < min) min = low;
    if (high > max) max = high;
  }
};

// The pixel index range [first, last] a stroke reaches along one axis, within a side of `side`
// pixels starting at `origin`. Worked in 64 bits, so saturated ends cannot overflow.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = -1;
  bool empty() const { return first > last; }
};

Span reach(double a, double b, double margin, std::int32_t origin, std::int64_t side) {
  const std::int64_t low = saturate_i32(std::floor(std::fmin(a, b) - margin));
  const std::int64_t high = saturate_i32(std::ceil(std::fmax(a, b) + margin));
  return {std::max<std::int64_t>(low - origin, 0), std::min<std::int64_t>(high - origin, side - 1)};
}

// 0 outside the glow, 1 in the solid core, a quadratic fade between.
float falloff(double distance, double inner, double outer) {
  if (distance >= outer) return 0.0F;
  if (distance <= inner) return 1.0F;
  if (outer - inner <= kEpsilon) return 0.0F;
  const float q = static_cast<float>((distance - inner) / (outer - inner));
  return (1.0F - q) * (1.0F - q);
}

void draw_segment(const RibbonSegment& s, std::int32_t left, std::int32_t top, std::int64_t width,
                  std::int64_t height, std::vector<float>& coverage) {
  const double margin = glow_margin(s.width);
  const Span columns = reach(s.x0, s.x1, margin, left, width);
  const Span rows = reach(s.y0, s.y1, margin, top, height);
  if (columns.empty() || rows.empty()) return;

  const double dx = s.x0 - s.x1;
  const double dy = s.y0 - s.y1;
  const double length2 = dx * dx + dy * dy;
  const double head_width = s.width;
  for (std::int64_t r = rows.first; r <= rows.last; ++r) {
    const double py = static_cast<double>(r + top) + 0.5;
    float* row = coverage.data() + static_cast<std::size_t>(r * width);
    for (std::int64_t c = columns.first; c <= columns.last; ++c) {
      const double px = static_cast<double>(c + left) + 0.5;
      double t = 1.0;
      double distance = 0.0;
      if (length2 <= kEpsilon) {
        distance = std::hypot(px - s.x1, py - s.y1);
      } else {
        t = std::clamp(((px - s.x1) * dx + (py - s.y1) * dy) / length2, 0.0, 1.0);
        distance = std::hypot(px - (s.x1 + dx * t), py - (s.y1 + dy * t));
      }
      const double half = (t * 0.55 + 0.45) * head_width;
      const double outer = glow_margin(half);
      const double inner = half * 0.72;
      const float k = falloff(distance, inner, outer);
      const float value = (static_cast<float>(t) * 0.75F + 0.25F) * (k * s.alpha);
      if (value > row[c]) row[c] = value;
    }
  }
}

}  // namespace

std::optional<OverlayFrame> render_crossing_ribbon(const CrossingRibbon& ribbon) {
  if (std::ranges::none_of(ribbon.segments, ribbon_segment_visible)) return std::nullopt;

  Bounds xs;
  Bounds ys;
  for (const RibbonSegment& s : ribbon.segments) {
    const double m = glow_margin(s.width);
    xs.take(std::fmin(s.x0, s.x1) - m, std::fmax(s.x0, s.x1) + m);
    ys.take(std::fmin(s.y0, s.y1) - m, std::fmax(s.y0, s.y1) + m);
  }
  if (xs.min > xs.max || ys.min > ys.max) return std::nullopt;

  const std::int32_t left = saturate_i32(std::floor(xs.min - 1.0));
  const std::int32_t top = saturate_i32(std::floor(ys.min - 1.0));
  const std::int32_t right = saturate_i32(std::ceil(xs.max + 1.0));
  const std::int32_t bottom = saturate_i32(std::ceil(ys.max + 1.0));
  // In 64 bits: two saturated ends would wrap a 32-bit difference into a tiny frame.
  const std::int64_t width = std::max<std::int64_t>(std::int64_t{right} - left, 1);
  const std::int64_t height = std::max<std::int64_t>(std::int64_t{bottom} - top, 1);
  if (width > kRibbonMaxSide || height > kRibbonMaxSide) return std::nullopt;

  const auto count = static_cast<std::size_t>(width * height);
  std::vector<float> coverage(count, 0.0F);
  for (const RibbonSegment& s : ribbon.segments) {
    if (ribbon_segment_visible(s)) draw_segment(s, left, top, width, height, coverage);
  }

  const RibbonColour colour = ribbon.colour;
  std::vector<std::uint8_t> pixels(count * 4, 0);
  bool shown = false;
  for (std::size_t i = 0; i < count; ++i) {
    const float c = std::clamp(coverage[i], 0.0F, 1.0F);
    if (!(c > kShownCoverage)) continue;
    shown = true;
    std::uint8_t* pixel = pixels.data() + i * 4;
    pixel[0] = round_to_byte(c * static_cast<float>(colour.blue));
    pixel[1] = round_to_byte(c * static_cast<float>(colour.green));
    pixel[2] = round_to_byte(c * static_cast<float>(colour.red));
    pixel[3] = round_to_byte(c * 255.0F);
  }
  if (!shown) return std::nullopt;

  OverlayFrame frame;
  frame.pixels = std::move(pixels);
  frame.x = left;
  frame.y = top;
  frame.width = static_cast<std::uint32_t>(width);
  frame.height = static_cast<std::uint32_t>(height);
  return frame;
}

}  // namespace brindlepot::platform
