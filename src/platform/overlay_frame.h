#pragma once

#include <cstdint>
#include <vector>

namespace brindlepot::platform {

// The picture of one overlay window and where the window goes. Pixels are blue, green, red,
// alpha with the colour already multiplied by alpha, rows top-down, width × 4 bytes a row.
struct OverlayFrame {
  std::vector<std::uint8_t> pixels;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const OverlayFrame&) const = default;
};

}  // namespace brindlepot::platform
