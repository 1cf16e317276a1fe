#include "app/visuals/ribbon_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/overlays/crossing_ribbon_renderer.h"

namespace brindlepot::app {
namespace {

constexpr double kMaxSide = 8192.0;

// The glow reaches this far beyond a stroke's centre line.
double glow_margin(float width) { return std::max(static_cast<double>(width) * 1.7, 0.5) + 1.0; }

bool finite(const platform::RibbonSegment& s) {
  return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1) &&
         std::isfinite(s.width) && std::isfinite(s.alpha);
}

std::uint8_t scaled(std::uint8_t channel, float coverage) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(coverage * static_cast<float>(channel), 0.0F, 255.0F)));
}

}  // namespace

std::optional<platform::OverlayFrame> stand_in_ribbon_renderer(const platform::CrossingRibbon& ribbon) {
  double min_x = std::numeric_limits<double>::max();
  double min_y = std::numeric_limits<double>::max();
  double max_x = std::numeric_limits<double>::lowest();
  double max_y = std::numeric_limits<double>::lowest();
  float brightest = 0.0F;
  for (const platform::RibbonSegment& s : ribbon.segments) {
    if (!platform::ribbon_segment_visible(s) || !finite(s)) continue;
    const double m = glow_margin(s.width);
    min_x = std::min({min_x, s.x0 - m, s.x1 - m});
    max_x = std::max({max_x, s.x0 + m, s.x1 + m});
    min_y = std::min({min_y, s.y0 - m, s.y1 - m});
    max_y = std::max({max_y, s.y0 + m, s.y1 + m});
    brightest = std::max(brightest, std::min(s.alpha, 1.0F));
  }
  if (brightest <= 0.0F) return std::nullopt;
  const double left = std::floor(min_x);
  const double top = std::floor(min_y);
  const double width = std::max(std::ceil(max_x) - left, 1.0);
  const double height = std::max(std::ceil(max_y) - top, 1.0);
  if (width > kMaxSide || height > kMaxSide) return std::nullopt;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (left < kLowest || top < kLowest || left > kHighest || top > kHighest) return std::nullopt;

  platform::OverlayFrame frame;
  frame.x = static_cast<std::int32_t>(left);
  frame.y = static_cast<std::int32_t>(top);
  frame.width = static_cast<std::uint32_t>(width);
  frame.height = static_cast<std::uint32_t>(height);
  const std::uint8_t pixel[4] = {scaled(ribbon.colour.blue, brightest), scaled(ribbon.colour.green, brightest),
                                 scaled(ribbon.colour.red, brightest), scaled(255, brightest)};
  const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
  frame.pixels.reserve(count * 4);
  for (std::size_t i = 0; i < count; ++i) frame.pixels.insert(frame.pixels.end(), pixel, pixel + 4);
  return frame;
}

RibbonRenderer default_ribbon_renderer() { return &platform::render_crossing_ribbon; }

}  // namespace brindlepot::app
