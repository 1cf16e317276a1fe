#include "platform/overlays/pixel_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brindlepot::platform {
namespace {

// The rounding every pixel byte goes through: half away from zero, then held to 0..255. In double,
// where value + 0.5 is exact, through floor: mingw's round and roundf give 1 for the float just
// below 0.5.
std::uint8_t reference_byte(float value) {
  const double rounded = std::floor(static_cast<double>(value) + 0.5);
  if (!(rounded > 0.0)) return 0;
  return rounded >= 255.0 ? 255 : static_cast<std::uint8_t>(rounded);
}

TEST(PixelMath, RoundToByteRoundsHalfAwayFromZeroAndClamps) {
  for (float value = -4.0F; value < 260.0F; value += 1.0F / 512.0F) {
    ASSERT_EQ(round_to_byte(value), reference_byte(value)) << value;
    const float below = std::nextafter(value, -1000.0F);
    ASSERT_EQ(round_to_byte(below), reference_byte(below)) << below;
  }
  EXPECT_EQ(round_to_byte(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(round_to_byte(std::numeric_limits<float>::infinity()), 255);
  EXPECT_EQ(round_to_byte(-std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(round_to_byte(0.5F), 1);
  EXPECT_EQ(round_to_byte(std::nextafter(0.5F, 0.0F)), 0);
  EXPECT_EQ(round_to_byte(254.5F), 255);
  EXPECT_EQ(round_to_byte(std::nextafter(254.5F, 0.0F)), 254);
}

}  // namespace
}  // namespace brindlepot::platform
