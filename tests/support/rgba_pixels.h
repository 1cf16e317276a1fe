#pragma once

// Pixel checks of a decoded screenshot: the window tests look for colours, not exact pictures,
// since the renderers of the two lanes round differently.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image/png_image.h"

namespace brindlepot::test {

using Rgba = std::array<std::uint8_t, 4>;

// A box of pixels, from (x0, y0) up to but not including (x1, y1).
struct PixelBox {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = UINT32_MAX;
  std::uint32_t y1 = UINT32_MAX;
};

inline Rgba rgba_at(const platform::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t index = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[index], image.pixels[index + 1], image.pixels[index + 2], image.pixels[index + 3]};
}

// Red, green and blue each within `tolerance` of the wanted colour.
inline bool rgb_near(const Rgba& got, int r, int g, int b, int tolerance) {
  return std::abs(got[0] - r) <= tolerance && std::abs(got[1] - g) <= tolerance && std::abs(got[2] - b) <= tolerance;
}

// How many pixels of the box (clipped to the image) are near the colour.
inline std::size_t count_near(const platform::RgbaImage& image, int r, int g, int b, int tolerance, PixelBox box = {}) {
  std::size_t count = 0;
  for (std::uint32_t y = box.y0; y < std::min(box.y1, image.height); ++y) {
    for (std::uint32_t x = box.x0; x < std::min(box.x1, image.width); ++x) {
      if (rgb_near(rgba_at(image, x, y), r, g, b, tolerance)) ++count;
    }
  }
  return count;
}

}  // namespace brindlepot::test
