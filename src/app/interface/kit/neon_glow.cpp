#include "app/interface/kit/neon_glow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace brindlepot::app {
namespace {

constexpr int kRadius = 8;
constexpr float kMaxAlpha = 150.0F;

std::array<float, 2 * kRadius + 1> gaussian_weights() {
  std::array<float, 2 * kRadius + 1> weights{};
  float sum = 0;
  for (int d = -kRadius; d <= kRadius; ++d) {
    weights[static_cast<std::size_t>(d + kRadius)] = std::exp(-static_cast<float>(d * d) / 24.0F);
    sum += weights[static_cast<std::size_t>(d + kRadius)];
  }
  for (float& weight : weights) weight /= sum;
  return weights;
}

bool kept(NeonPass pass, std::uint32_t x, std::uint32_t width, const std::uint8_t* rgba) {
  const int g = rgba[1];
  const int b = rgba[2];
  if (pass == NeonPass::Green) return x < 43 * width / 100 && g >= 141 && b <= 235 && g > b + 20;
  return x > 60 * width / 100 && b >= 141 && g <= 245 && b > g + 10;
}

// One direction of the blur: `step` apart along lines of `length` samples, `lines` of them
// `line_step` apart.
std::vector<float> blur_along(const std::vector<float>& source, std::size_t length, std::size_t step,
                              std::size_t lines, std::size_t line_step) {
  static const auto weights = gaussian_weights();
  std::vector<float> out(source.size(), 0.0F);
  const auto last = static_cast<std::ptrdiff_t>(length) - 1;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t base = line * line_step;
    for (std::size_t i = 0; i < length; ++i) {
      float sum = 0;
      for (int d = -kRadius; d <= kRadius; ++d) {
        const auto at = std::clamp(static_cast<std::ptrdiff_t>(i) + d, std::ptrdiff_t{0}, last);
        sum += weights[static_cast<std::size_t>(d + kRadius)] * source[base + static_cast<std::size_t>(at) * step];
      }
      out[base + i * step] = sum;
    }
  }
  return out;
}

}  // namespace

platform::RgbaImage neon_glow(const platform::RgbaImage& icon, NeonPass pass) {
  const std::size_t width = icon.width;
  const std::size_t height = icon.height;
  std::vector<float> mask(width * height, 0.0F);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* rgba = &icon.pixels[(y * width + x) * 4];
      if (kept(pass, static_cast<std::uint32_t>(x), icon.width, rgba)) mask[y * width + x] = rgba[3] / 255.0F;
    }
  }
  if (width > 0 && height > 0) {
    mask = blur_along(mask, width, 1, height, width);
    mask = blur_along(mask, height, width, width, 1);
  }

  const std::array<std::uint8_t, 3> colour =
      pass == NeonPass::Green ? std::array<std::uint8_t, 3>{84, 231, 181} : std::array<std::uint8_t, 3>{46, 204, 246};
  platform::RgbaImage glow{.width = icon.width, .height = icon.height, .pixels = std::vector<std::uint8_t>(width * height * 4)};
  for (std::size_t i = 0; i < width * height; ++i) {
    glow.pixels[i * 4] = colour[0];
    glow.pixels[i * 4 + 1] = colour[1];
    glow.pixels[i * 4 + 2] = colour[2];
    glow.pixels[i * 4 + 3] = static_cast<std::uint8_t>(std::min(255.0F, std::floor(std::max(0.0F, mask[i] * kMaxAlpha))));
  }
  return glow;
}

}  // namespace brindlepot::app
