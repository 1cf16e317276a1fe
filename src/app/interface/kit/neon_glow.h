#pragma once

// The brand emblem's two glow images, computed once from the icon's pixels: a soft halo behind
// its green screen and one behind its blue screen.
#include <cstdint>

#include "platform/image/png_image.h"

namespace brindlepot::app {

enum class NeonPass : std::uint8_t { Green = 0, Blue = 1 };

// The pass's mask (the icon's alpha where its screen colour dominates, on its side of the icon),
// blurred with a separable 17-tap Gaussian (edges repeated) and painted in the pass's colour with
// at most alpha 150; straight RGBA of the icon's size.
platform::RgbaImage neon_glow(const platform::RgbaImage& icon, NeonPass pass);

}  // namespace brindlepot::app
