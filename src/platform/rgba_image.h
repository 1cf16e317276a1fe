#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brindlepot::platform {

// A picture as 8-bit R, G, B, A (not premultiplied), rows top to bottom without padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  // Both sides non-zero and exactly width × height × 4 bytes.
  bool well_formed() const {
    if (width == 0 || height == 0 || pixels.size() % 4 != 0) return false;
    const std::size_t count = pixels.size() / 4;  // compared by division, so no product overflows
    return count % width == 0 && count / width == height;
  }
};

}  // namespace brindlepot::platform
