#include "platform/image/png_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace brindlepot::platform {
namespace {

RgbaImage gradient(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
  return image;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG head whose header chunk is well formed (its checksum holds) but names a huge image.
std::vector<std::uint8_t> header_only_png(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_u32(out, 13);
  const std::size_t type_at = out.size();
  for (char c : {'I', 'H', 'D', 'R'}) out.push_back(static_cast<std::uint8_t>(c));
  put_u32(out, width);
  put_u32(out, height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  put_u32(out, static_cast<std::uint32_t>(crc32(0, out.data() + type_at, 17)));
  return out;
}

TEST(PngImage, EncodesAndDecodesTheSamePixelsAndTheSameBytesEveryTime) {
  const RgbaImage image = gradient(37, 11);
  const auto png = encode_png_rgba(image);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(encode_png_rgba(image), png);
  const auto back = decode_png_rgba(*png);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, image);
}

TEST(PngImage, RefusesWhatIsNotAWholePng) {
  const auto png = encode_png_rgba(gradient(8, 8));
  ASSERT_TRUE(png.has_value());

  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_EQ(decode_png_rgba(text).error(), PngError::not_png());
  EXPECT_EQ(decode_png_rgba({}).error().message(), "not a PNG image");

  const std::vector<std::uint8_t> cut(png->begin(), png->begin() + static_cast<std::ptrdiff_t>(png->size() / 2));
  const auto truncated = decode_png_rgba(cut);
  ASSERT_FALSE(truncated.has_value());
  EXPECT_EQ(truncated.error().kind(), PngError::Kind::Unreadable);
  EXPECT_TRUE(truncated.error().message().starts_with("unreadable PNG image: ")) << truncated.error().message();
}

TEST(PngImage, RefusesAHugeImageBeforeTakingItsMemory) {
  const auto huge = decode_png_rgba(header_only_png(100'000, 100'000));
  ASSERT_FALSE(huge.has_value());
  EXPECT_NE(huge.error().kind(), PngError::Kind::NotPng);
}

TEST(PngImage, EncodingRefusesAnImageWhosePixelsDoNotMatchItsSize) {
  EXPECT_FALSE(encode_png_rgba({4, 4, std::vector<std::uint8_t>(10)}).has_value());
  EXPECT_FALSE(encode_png_rgba({0, 4, {}}).has_value());
}

}  // namespace
}  // namespace brindlepot::platform
