#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/interface/art/app_icon.h"
#include "app/interface/kit/neon_glow.h"

namespace brindlepot::app {
namespace {

platform::RgbaImage blank(std::uint32_t width, std::uint32_t height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
}

void put(platform::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
         std::uint8_t a) {
  std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// The glow written out the long way: every output pixel sums its 17 × 17 neighbourhood with the
// product of the two one-dimensional weights, edges repeated, in double precision.
std::vector<double> reference_alpha(const std::vector<double>& mask, int width, int height) {
  double weights[17];
  double sum = 0;
  for (int d = -8; d <= 8; ++d) sum += weights[d + 8] = std::exp(-d * d / 24.0);
  std::vector<double> alpha(mask.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double value = 0;
      for (int dy = -8; dy <= 8; ++dy) {
        for (int dx = -8; dx <= 8; ++dx) {
          const int sx = std::clamp(x + dx, 0, width - 1);
          const int sy = std::clamp(y + dy, 0, height - 1);
          value += weights[dx + 8] / sum * weights[dy + 8] / sum * mask[static_cast<std::size_t>(sy * width + sx)];
        }
      }
      alpha[static_cast<std::size_t>(y * width + x)] = std::min(255.0, std::floor(std::max(0.0, value * 150)));
    }
  }
  return alpha;
}

TEST(NeonGlow, ASmallIconMatchesAStraightforwardBlur) {
  constexpr int kWidth = 30;
  constexpr int kHeight = 22;
  platform::RgbaImage icon = blank(kWidth, kHeight);
  std::vector<double> green_mask(kWidth * kHeight, 0.0);
  std::vector<double> blue_mask(kWidth * kHeight, 0.0);
  // Green counts left of column 12 (43 % of 30, rounded down), blue right of column 18.
  for (int y = 4; y < 14; ++y) {
    for (int x = 0; x < 12; ++x) {
      put(icon, x, y, 10, 200, 90, 255);
      green_mask[y * kWidth + x] = 1.0;
    }
  }
  put(icon, 12, 5, 10, 200, 90, 255);  // on the boundary: not green's side
  put(icon, 3, 18, 10, 200, 90, 128);  // half transparent
  green_mask[18 * kWidth + 3] = 128 / 255.0;
  put(icon, 5, 20, 10, 150, 140, 255);  // green not 21 over blue
  put(icon, 18, 10, 20, 90, 230, 255);  // on the boundary: not blue's side
  for (int y = 8; y < 20; ++y) {
    for (int x = 19; x < kWidth; ++x) {
      put(icon, x, y, 20, 90, 230, 200);
      blue_mask[y * kWidth + x] = 200 / 255.0;
    }
  }

  struct Pass {
    NeonPass pass;
    const std::vector<double>& mask;
    std::uint8_t rgb[3];
  };
  const Pass passes[] = {{NeonPass::Green, green_mask, {84, 231, 181}}, {NeonPass::Blue, blue_mask, {46, 204, 246}}};
  for (const Pass& p : passes) {
    const platform::RgbaImage glow = neon_glow(icon, p.pass);
    ASSERT_EQ(glow.width, icon.width);
    ASSERT_EQ(glow.height, icon.height);
    const std::vector<double> expected = reference_alpha(p.mask, kWidth, kHeight);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(glow.pixels[i * 4], p.rgb[0]);
      EXPECT_EQ(glow.pixels[i * 4 + 1], p.rgb[1]);
      EXPECT_EQ(glow.pixels[i * 4 + 2], p.rgb[2]);
      EXPECT_NEAR(glow.pixels[i * 4 + 3], expected[i], 1.0) << "pass " << static_cast<int>(p.pass) << " pixel " << i;
    }
  }
}

TEST(NeonGlow, AnIconWithoutBlueOnItsRightGivesATransparentSecondImage) {
  platform::RgbaImage icon = bundled_app_icon();
  // Blue only on the left: the blue pass looks right of 60 % of the width.
  for (std::uint32_t y = 0; y < icon.height; ++y) {
    for (std::uint32_t x = 0; x < icon.width; ++x) {
      if (x > 60 * icon.width / 100) put(icon, x, y, 200, 40, 40, 255);
    }
  }
  const platform::RgbaImage glow = neon_glow(icon, NeonPass::Blue);
  for (std::size_t i = 3; i < glow.pixels.size(); i += 4) ASSERT_EQ(glow.pixels[i], 0) << i / 4;
}

TEST(NeonGlow, TheBundledIconGlowsOnBothSidesAtMost150) {
  const platform::RgbaImage icon = bundled_app_icon();
  for (const NeonPass pass : {NeonPass::Green, NeonPass::Blue}) {
    const platform::RgbaImage glow = neon_glow(icon, pass);
    std::uint8_t strongest = 0;
    for (std::size_t i = 3; i < glow.pixels.size(); i += 4) strongest = std::max(strongest, glow.pixels[i]);
    EXPECT_GT(strongest, 0);
    EXPECT_LE(strongest, 150);
  }
}

}  // namespace
}  // namespace brindlepot::app
