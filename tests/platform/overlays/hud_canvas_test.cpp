#include "platform/overlays/hud_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/overlays/pixel_math.h"

namespace brindlepot::platform {
namespace {

// Frame conversion works on groups of pixels with a tail: every byte of both must be the
// per-channel rounding, in blue, green, red, alpha order. 37 × 2 pixels leave a tail of two.
TEST(HudCanvas, FrameBytesAreEachChannelRoundedInBgraOrder) {
  HudCanvas canvas(37, 2, 1.0F);
  struct Layer {
    HudColour colour;
    float coverage;
  };
  std::vector<Layer> layers;
  for (std::uint32_t i = 0; i < 74; ++i) {
    // Halves that must round up (1 × 0.5, 3 × 0.5, alpha 127.5) and a sweep of everything else.
    const Layer layer = i == 5    ? Layer{{1, 3, 255}, 0.5F}
                        : i == 73 ? Layer{{3, 1, 0}, 0.5F}
                                  : Layer{{static_cast<std::uint8_t>(i * 53 + 7), static_cast<std::uint8_t>(i * 11),
                                           static_cast<std::uint8_t>(255 - i)},
                                          static_cast<float>(i) / 73.0F};
    layers.push_back(layer);
    canvas.blend(i % 37, i / 37, layer.colour, layer.coverage);
  }
  const OverlayFrame frame = canvas.to_frame();
  ASSERT_EQ(frame.pixels.size(), 74U * 4);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const auto [colour, a] = layers[i];
    const auto channel = [&](std::uint8_t c) { return round_to_byte(static_cast<float>(c) * a); };
    const std::uint8_t expected[4] = {channel(colour.blue), channel(colour.green), channel(colour.red),
                                      round_to_byte(a * 255.0F)};
    for (std::size_t c = 0; c < 4; ++c) ASSERT_EQ(frame.pixels[i * 4 + c], expected[c]) << "pixel " << i << " byte " << c;
  }
  EXPECT_EQ(frame.pixels[5 * 4 + 3], 128);  // alpha 127.5
  EXPECT_EQ(frame.pixels[73 * 4 + 2], 2);   // red 1.5, in the tail
}

}  // namespace
}  // namespace brindlepot::platform
