#include "platform/image/rgba_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brindlepot::platform {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

RgbaImage image_of(std::uint32_t width, std::uint32_t height, const std::vector<Pixel>& pixels) {
  RgbaImage image{width, height, {}};
  for (const Pixel& p : pixels) image.pixels.insert(image.pixels.end(), p.begin(), p.end());
  return image;
}

Pixel pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

TEST(RgbaScale, TheSameSizeIsTheSameImageAndAnEmptySideAnEmptyImage) {
  const RgbaImage image = image_of(2, 1, {{1, 2, 3, 4}, {250, 251, 252, 1}});
  EXPECT_EQ(scale_rgba_by_area(image, 2, 1), image);
  const RgbaImage none = scale_rgba_by_area(image, 0, 5);
  EXPECT_EQ(none.width, 0u);
  EXPECT_TRUE(none.pixels.empty());
}

TEST(RgbaScale, AnEvenColourStaysThatColourAtEverySize) {
  const RgbaImage even = image_of(7, 5, std::vector<Pixel>(35, Pixel{80, 210, 190, 255}));
  for (const auto& [width, height] : {std::pair{3u, 2u}, {1u, 1u}, {6u, 4u}, {14u, 10u}}) {
    const RgbaImage scaled = scale_rgba_by_area(even, width, height);
    ASSERT_EQ(scaled.pixels.size(), std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) EXPECT_EQ(pixel_at(scaled, x, y), (Pixel{80, 210, 190, 255}));
    }
  }
}

TEST(RgbaScale, EachNewPixelAveragesTheAreaItCoversWhereAPixelIsSplit) {
  // Three source pixels over two: the middle one is shared half and half.
  const RgbaImage row = image_of(3, 1, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}});
  const RgbaImage scaled = scale_rgba_by_area(row, 2, 1);
  EXPECT_EQ(pixel_at(scaled, 0, 0), (Pixel{30, 30, 30, 255}));
  EXPECT_EQ(pixel_at(scaled, 1, 0), (Pixel{150, 150, 150, 255}));
  // Columns are scaled the same way.
  const RgbaImage column = image_of(1, 3, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}});
  EXPECT_EQ(scale_rgba_by_area(column, 1, 2).pixels, scaled.pixels);
}

TEST(RgbaScale, TransparentPixelsLendNoColourAndHalfTheCoverHalvesTheAlpha) {
  // A clear red pixel beside an opaque blue one: the blend is blue, half covered, not purple.
  const RgbaImage pair = image_of(2, 1, {{255, 0, 0, 0}, {0, 0, 255, 255}});
  EXPECT_EQ(pixel_at(scale_rgba_by_area(pair, 1, 1), 0, 0), (Pixel{0, 0, 255, 128}));
  // A faint pixel counts by its alpha: (200·255 + 0·51) / 306 for red.
  const RgbaImage faint = image_of(2, 1, {{200, 0, 0, 255}, {0, 0, 0, 51}});
  EXPECT_EQ(pixel_at(scale_rgba_by_area(faint, 1, 1), 0, 0), (Pixel{167, 0, 0, 153}));
  // Nothing covered at all stays fully clear, colour included.
  const RgbaImage clear = image_of(2, 2, std::vector<Pixel>(4, Pixel{9, 9, 9, 0}));
  EXPECT_EQ(pixel_at(scale_rgba_by_area(clear, 1, 1), 0, 0), (Pixel{0, 0, 0, 0}));
}

}  // namespace
}  // namespace brindlepot::platform
