#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/overlay_frame.h"
#include "platform/overlays/pixel_math.h"

// The drawing kit of the HUD renderers: signed distances of rounded shapes in design units
// (logical pixels at 96 DPI), their anti-aliased coverage, and a canvas that composites layers
// "over" into premultiplied float channels before they become an overlay frame.
namespace brindlepot::platform {

struct HudPoint {
  float x = 0.0F;
  float y = 0.0F;
};

struct HudColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// Negative inside, positive outside, zero on the edge.
float rounded_box_distance(HudPoint p, HudPoint centre, HudPoint half_extents, float radius);
float disc_distance(HudPoint p, HudPoint centre, float radius);
float capsule_distance(HudPoint p, HudPoint a, HudPoint b, float radius);

// `unit` is one device pixel in design units. Inline: they run for every pixel of a shape layer.
inline float fill_coverage(float distance, float unit) { return std::clamp(0.5F - distance / unit, 0.0F, 1.0F); }
// A line one device pixel wide centred on the shape's edge.
inline float outline_coverage(float distance, float unit) {
  return std::clamp(0.5F - (std::abs(distance) - 0.5F * unit) / unit, 0.0F, 1.0F);
}

// Design units to device pixels: rounded half away from zero, saturating.
std::uint32_t hud_pixel_extent(float design_units, float scale);

class HudCanvas {
 public:
  // A canvas of `width` × `height` device pixels drawn at `scale` device pixels per design unit.
  HudCanvas(std::uint32_t width, std::uint32_t height, float scale);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  float scale() const { return scale_; }
  float unit() const { return 1.0F / scale_; }

  // The design point pixel (column, row) samples: its centre.
  HudPoint sample_point(std::uint32_t column, std::uint32_t row) const;

  // Lays `colour` at coverage `a` over one pixel; coverage of 0 or less changes nothing. Inline:
  // every layer calls it for each pixel it covers.
  void blend(std::uint32_t column, std::uint32_t row, HudColour colour, float a) {
    if (!(a > 0.0F)) return;
    float* pixel = channels_.data() + (static_cast<std::size_t>(row) * width_ + column) * 4;
    const float keep = 1.0F - a;
    pixel[0] = pixel[0] * keep + static_cast<float>(colour.red) * a;
    pixel[1] = pixel[1] * keep + static_cast<float>(colour.green) * a;
    pixel[2] = pixel[2] * keep + static_cast<float>(colour.blue) * a;
    pixel[3] = pixel[3] * keep + a;
  }

  // Copies pixel (column, row) over columns [begin, end) of the same row.
  void copy_pixel(std::uint32_t column, std::uint32_t row, std::uint32_t begin, std::uint32_t end) {
    float* line = channels_.data() + static_cast<std::size_t>(row) * width_ * 4;
    for (std::uint32_t to = begin; to < end; ++to) std::copy_n(line + std::size_t{column} * 4, 4, line + std::size_t{to} * 4);
  }

  // One layer over the whole canvas: `coverage` maps a design point to the layer's coverage.
  template <class Coverage>
  void paint(HudColour colour, Coverage coverage) {
    for (std::uint32_t row = 0; row < height_; ++row) {
      for (std::uint32_t column = 0; column < width_; ++column) {
        blend(column, row, colour, coverage(sample_point(column, row)));
      }
    }
  }

  // The same for a layer whose coverage is 0 outside the design box from `low` to `high`: only
  // the pixels that box touches (and one more all round, for the anti-aliased edge) are visited.
  template <class Coverage>
  void paint(HudColour colour, HudPoint low, HudPoint high, Coverage coverage) {
    const auto pixel = [&](float device, std::uint32_t size) { return std::min(saturate_u32(device), size); };
    const std::uint32_t row_end = pixel(std::ceil(high.y * scale_) + 1.0F, height_);
    const std::uint32_t column_begin = pixel(std::floor(low.x * scale_) - 1.0F, width_);
    const std::uint32_t column_end = pixel(std::ceil(high.x * scale_) + 1.0F, width_);
    for (std::uint32_t row = pixel(std::floor(low.y * scale_) - 1.0F, height_); row < row_end; ++row) {
      for (std::uint32_t column = column_begin; column < column_end; ++column) {
        blend(column, row, colour, coverage(sample_point(column, row)));
      }
    }
  }

  // Bytes B, G, R and A = alpha × 255, each rounded half away from zero; origin (0, 0).
  OverlayFrame to_frame() const;

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  float scale_;
  std::vector<float> channels_;  // red, green, blue (premultiplied, 0..255) and alpha (0..1)
};

}  // namespace brindlepot::platform
