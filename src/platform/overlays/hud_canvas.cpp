#include "platform/overlays/hud_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/overlays/pixel_math.h"

namespace brindlepot::platform {
namespace {

float length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

float rounded_box_distance(HudPoint p, HudPoint centre, HudPoint half_extents, float radius) {
  const float qx = std::abs(p.x - centre.x) - (half_extents.x - radius);
  const float qy = std::abs(p.y - centre.y) - (half_extents.y - radius);
  return length(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - radius;
}

float disc_distance(HudPoint p, HudPoint centre, float radius) {
  return length(p.x - centre.x, p.y - centre.y) - radius;
}

float capsule_distance(HudPoint p, HudPoint a, HudPoint b, float radius) {
  const float bx = b.x - a.x;
  const float by = b.y - a.y;
  const float px = p.x - a.x;
  const float py = p.y - a.y;
  const float length2 = bx * bx + by * by;
  // A capsule whose ends meet is a disc.
  const float h = length2 > 0.0F ? std::clamp((px * bx + py * by) / length2, 0.0F, 1.0F) : 0.0F;
  return length(px - h * bx, py - h * by) - radius;
}

std::uint32_t hud_pixel_extent(float design_units, float scale) {
  return saturate_u32(std::round(design_units * scale));
}

HudCanvas::HudCanvas(std::uint32_t width, std::uint32_t height, float scale)
    : width_(width), height_(height), scale_(scale),
      channels_(static_cast<std::size_t>(width) * height * 4, 0.0F) {}

HudPoint HudCanvas::sample_point(std::uint32_t column, std::uint32_t row) const {
  return {(static_cast<float>(column) + 0.5F) / scale_, (static_cast<float>(row) + 0.5F) / scale_};
}

OverlayFrame HudCanvas::to_frame() const {
  OverlayFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.pixels.resize(channels_.size());
  for (std::size_t i = 0; i < channels_.size(); i += 4) {
    frame.pixels[i] = round_to_byte(channels_[i + 2]);
    frame.pixels[i + 1] = round_to_byte(channels_[i + 1]);
    frame.pixels[i + 2] = round_to_byte(channels_[i]);
    frame.pixels[i + 3] = round_to_byte(channels_[i + 3] * 255.0F);
  }
  return frame;
}

}  // namespace brindlepot::platform
