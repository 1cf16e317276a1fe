#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "brindlepot_interface_assets.h"
#include "platform/image/png_image.h"

namespace brindlepot::app {
namespace {

// The brand emblem's two glow passes keep green-dominant pixels left of 43 % of the width and
// blue-dominant ones right of 60 %; an icon without either would glow on one side only.
TEST(AppIcon, IsA256SquareRgbaPngWithGreenOnTheLeftAndBlueOnTheRight) {
  const auto bytes = assets::find_asset("velnor-icon.png");
  ASSERT_TRUE(bytes.has_value());
  const auto icon = platform::decode_png_rgba(*bytes);
  ASSERT_TRUE(icon.has_value()) << icon.error().message();
  ASSERT_EQ(icon->width, 256u);
  ASSERT_EQ(icon->height, 256u);
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);

  int green = 0;
  int blue = 0;
  for (std::uint32_t y = 0; y < icon->height; ++y) {
    for (std::uint32_t x = 0; x < icon->width; ++x) {
      const std::uint8_t* p = &icon->pixels[(y * icon->width + x) * 4];
      const int g = p[1], b = p[2], a = p[3];
      if (a == 0) continue;
      if (x < 43 * icon->width / 100 && g >= 141 && b <= 235 && g > b + 20) ++green;
      if (x > 60 * icon->width / 100 && b >= 141 && g <= 245 && b > g + 10) ++blue;
    }
  }
  EXPECT_GT(green, 500);
  EXPECT_GT(blue, 500);
}

// The icon is a rounded tile: outside its corners the window's title bar, the tray and the desktop
// show through.
TEST(AppIcon, CornersOutsideTheRoundedTileAreTransparent) {
  const auto bytes = assets::find_asset("velnor-icon.png");
  ASSERT_TRUE(bytes.has_value());
  const auto icon = platform::decode_png_rgba(*bytes);
  ASSERT_TRUE(icon.has_value()) << icon.error().message();
  const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return icon->pixels[(y * icon->width + x) * 4 + 3]; };
  const std::uint32_t last = icon->width - 1;
  for (const auto& [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}, {3u, 3u}, {last - 3, last - 3}}) {
    EXPECT_EQ(alpha(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(alpha(128, 128), 255);
}

}  // namespace
}  // namespace brindlepot::app
