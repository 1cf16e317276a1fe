#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/overlay_frame.h"

namespace brindlepot::test {

// One pixel of an overlay frame: blue, green, red, alpha (premultiplied).
using Bgra = std::array<std::uint8_t, 4>;

inline Bgra pixel_at(const platform::OverlayFrame& frame, std::uint32_t x, std::uint32_t y) {
  const auto index = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  return {frame.pixels[index], frame.pixels[index + 1], frame.pixels[index + 2], frame.pixels[index + 3]};
}

// Each channel within 1 of the wanted one: the renderers round half away from zero.
inline void expect_near(const Bgra& got, const Bgra& want, const std::string& where) {
  for (std::size_t ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], want[ch], 1) << where << " channel " << ch;
}

}  // namespace brindlepot::test
