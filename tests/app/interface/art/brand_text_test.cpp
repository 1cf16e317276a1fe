/*
 * Checks the way of the lettering from a bundled PNG to the screen: the image is reduced to a
 * cropped mask of its coverage, uploaded as a texture and drawn at a given height with its aspect
 * ratio kept. Small images made by hand give exact pixel values, while the bundled files are
 * checked for what they must be, white lettering on a transparent ground.
 */
#include "app/interface/art/brand_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brindlepot_interface_assets.h"
#include "platform/image/png_image.h"
#include "support/recording_texture_store.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using platform::RgbaImage;

// All bytes are zero, so every pixel is transparent and counts as uncovered. The width is widened
// first so that the product is computed in std::size_t.
RgbaImage blank(std::uint32_t width, std::uint32_t height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
}

// Does not check the range; x and y must lie inside the image.
void set_pixel(RgbaImage& image, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> rgba) {
  std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>((y * image.width + x) * 4));
}

std::array<std::uint8_t, 4> pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(LetteringMask, CropsToTheCoverageWithABorderAndKeepsOnlyAlpha) {
  // Without any coverage there is nothing to crop to, and the result is one transparent pixel
  // rather than an image of size zero.
  const RgbaImage none = lettering_mask(blank(20, 10));
  EXPECT_EQ(none, (RgbaImage{1, 1, {0, 0, 0, 0}}));

  RgbaImage one = blank(20, 10);
  // One covered pixel plus a border of one on each side gives 3 × 3, with the pixel in the middle.
  // Its colour is dropped.
  set_pixel(one, 7, 4, {10, 200, 30, 255});
  const RgbaImage single = lettering_mask(one);
  ASSERT_EQ(single.width, 3u);
  ASSERT_EQ(single.height, 3u);
  EXPECT_EQ(pixel(single, 1, 1), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(single, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(single, 2, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

  RgbaImage half = blank(20, 10);
  // Coverage spans x 2 to 12 and y 1 to 8, which is 11 × 8 and with the border 13 × 10. The pixel
  // at (12, 8) moves to (12 - 2 + 1, 8 - 1 + 1) = (11, 8). Even an alpha of 1 counts as covered,
  // and alpha is repeated in all four channels.
  set_pixel(half, 2, 1, {90, 12, 250, 128});
  set_pixel(half, 12, 8, {0, 0, 0, 1});
  const RgbaImage wide = lettering_mask(half);
  ASSERT_EQ(wide.width, 13u);
  ASSERT_EQ(wide.height, 10u);
  EXPECT_EQ(pixel(wide, 1, 1), (std::array<std::uint8_t, 4>{128, 128, 128, 128}));
  EXPECT_EQ(pixel(wide, 11, 8), (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
}

TEST(LetteringTexture, UploadsTheMaskWithLinearFilteringAndMipmaps) {
  RgbaImage image = blank(6, 4);
  set_pixel(image, 3, 2, {255, 255, 255, 200});
  test::RecordingTextureStore textures;
  const TextureHandle handle = load_lettering_texture(textures, kWordmarkTextureName, *platform::encode_png_rgba(image));
  ASSERT_EQ(textures.calls.size(), 1u);
  EXPECT_EQ(textures.calls[0].name, "velnor-wordmark");
  EXPECT_EQ(textures.calls[0].options, (TextureOptions{TextureFilter::Linear, true, true}));
  // The handle has the size of the cropped mask, not of the 6 × 4 source.
  EXPECT_EQ(handle.width, 3u);
  EXPECT_EQ(handle.height, 3u);
}

TEST(LetteringTextureDeathTest, AnUndecodableBundledImageEndsTheProgram) {
  test::RecordingTextureStore textures;
  // Starts with a valid PNG signature but breaks off after it, so decoding fails.
  const std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
  EXPECT_DEATH(load_lettering_texture(textures, kOnLetteringTextureName, broken), "bundled lettering PNG: ");
}

TEST(LetteringTexture, BundledLetteringIsWhiteOnTransparent) {
  for (const char* name : {"velnor-wordmark.png", "velnor-on-lettering.png"}) {
    const auto bytes = assets::find_asset(name);
    ASSERT_TRUE(bytes.has_value()) << name;
    const auto image = platform::decode_png_rgba(*bytes);
    ASSERT_TRUE(image.has_value()) << name;
    std::size_t covered = 0;
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
      if (image->pixels[i + 3] == 0) continue;
      ++covered;
      // The bitwise and of the three channels is 255 only if each of them is 255.
      EXPECT_EQ(image->pixels[i] & image->pixels[i + 1] & image->pixels[i + 2], 255) << name;
    }
    EXPECT_GT(covered, 100u) << name;
    EXPECT_EQ(image->pixels[3], 0) << name << ": the corner is transparent";
  }
}

TEST(LetteringImage, KeepsTheAspectRatioAndRecordsItsAccessibilityText) {
  // 400 × 100 at height 40 gives 400 * 40 / 100 = 160 for the width; below, 120 × 60 at height 30
  // gives 60.
  EXPECT_EQ(lettering_size({1, 400, 100}, 40), (Point{160, 40}));

  const BrandLettering lettering{{1, 400, 100}, {2, 120, 60}};
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("Brand");
    lettering_image(ui, lettering, LetteringKind::Wordmark, 40, {255, 255, 255, 255});
    lettering_image(ui, lettering, LetteringKind::On, 30, {255, 255, 255, 255});
    ui.end_window();
  });
  harness.frame();
  const WidgetRecord& wordmark = harness.find("Brand", "Velnor");
  EXPECT_EQ(wordmark.kind, WidgetKind::Image);
  EXPECT_FLOAT_EQ(wordmark.rect.width(), 160);
  EXPECT_FLOAT_EQ(wordmark.rect.height(), 40);
  EXPECT_FLOAT_EQ(harness.find("Brand", "ON").rect.width(), 60);
}

}  // namespace
}  // namespace brindlepot::app
