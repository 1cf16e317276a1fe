#include "platform/image/ico_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace brindlepot::platform {
namespace {

// Every pixel different, with a clear one in the bottom-left corner.
RgbaImage numbered(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 13 + 7);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 3] = 255;
  image.pixels[(static_cast<std::size_t>(height - 1) * width) * 4 + 3] = 0;
  return image;
}

std::uint32_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }
std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

struct Entry {
  std::uint32_t width_byte, height_byte, planes, bits;
  std::span<const std::uint8_t> data;
};

// The directory as a reader walks it, each entry's bytes checked to lie inside the file.
std::vector<Entry> directory(std::span<const std::uint8_t> file) {
  EXPECT_EQ(u16_at(file, 0), 0u);
  EXPECT_EQ(u16_at(file, 2), 1u);
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < u16_at(file, 4); ++i) {
    const std::size_t at = 6 + 16 * i;
    const std::uint32_t size = u32_at(file, at + 8);
    const std::uint32_t offset = u32_at(file, at + 12);
    EXPECT_LE(std::size_t{offset} + size, file.size());
    entries.push_back({file[at], file[at + 1], u16_at(file, at + 4), u16_at(file, at + 6), file.subspan(offset, size)});
  }
  return entries;
}

TEST(IcoFile, TheDirectoryNamesEachImageAndItsBytesFollowInOrder) {
  const std::vector<RgbaImage> images{numbered(16, 16), numbered(256, 256), numbered(48, 48)};
  const auto ico = encode_ico(images);
  ASSERT_TRUE(ico.has_value()) << ico.error().message();
  const std::vector<Entry> entries = directory(*ico);
  ASSERT_EQ(entries.size(), 3u);
  // 256 does not fit the size byte: it is written as 0.
  const std::uint32_t sides[] = {16, 0, 48};
  std::size_t end = 6 + 16 * 3;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].width_byte, sides[i]);
    EXPECT_EQ(entries[i].height_byte, sides[i]);
    EXPECT_EQ(entries[i].planes, 1u);
    EXPECT_EQ(entries[i].bits, 32u);
    EXPECT_EQ(entries[i].data.data(), ico->data() + end);
    end += entries[i].data.size();
  }
  EXPECT_EQ(end, ico->size());
}

TEST(IcoFile, TheLargestImageIsAPngOfTheSamePixels) {
  const std::vector<RgbaImage> images{numbered(256, 256)};
  const auto ico = encode_ico(images);
  ASSERT_TRUE(ico.has_value());
  const auto png = decode_png_rgba(directory(*ico).at(0).data);
  ASSERT_TRUE(png.has_value()) << png.error().message();
  EXPECT_EQ(*png, images[0]);
}

TEST(IcoFile, SmallerImagesAreBottomUpBitmapsWithAMaskOfTheClearPixels) {
  // 33 columns: mask rows of 5 bits' bytes padded to 8.
  const RgbaImage image = numbered(33, 2);
  const auto ico = encode_ico(std::span(&image, 1));
  ASSERT_TRUE(ico.has_value());
  const std::span<const std::uint8_t> bitmap = directory(*ico).at(0).data;
  ASSERT_EQ(bitmap.size(), 40u + 33 * 2 * 4 + 8 * 2);
  EXPECT_EQ(u32_at(bitmap, 0), 40u);
  EXPECT_EQ(u32_at(bitmap, 4), 33u);
  EXPECT_EQ(u32_at(bitmap, 8), 4u);  // colour and mask together
  EXPECT_EQ(u16_at(bitmap, 14), 32u);
  EXPECT_EQ(u32_at(bitmap, 16), 0u);
  // The first stored row is the image's last, as blue, green, red, alpha.
  const std::size_t last_row = 33 * 4;
  const std::uint8_t* bottom_left = &image.pixels[last_row];
  EXPECT_EQ(bitmap[40], bottom_left[2]);
  EXPECT_EQ(bitmap[41], bottom_left[1]);
  EXPECT_EQ(bitmap[42], bottom_left[0]);
  EXPECT_EQ(bitmap[43], 0);
  EXPECT_EQ(bitmap[40 + last_row + 3], 255);  // the top row follows, opaque
  // Mask rows bottom-up too: only the bottom-left pixel is clear.
  const std::size_t mask = 40 + 33 * 2 * 4;
  EXPECT_EQ(std::vector(bitmap.begin() + mask, bitmap.end()),
            (std::vector<std::uint8_t>{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(IcoFile, RefusesWhatNoIconFileCanHold) {
  EXPECT_FALSE(encode_ico({}).has_value());
  RgbaImage short_of_pixels = numbered(4, 4);
  short_of_pixels.pixels.pop_back();
  for (const RgbaImage& image : {numbered(257, 1), numbered(1, 257), RgbaImage{0, 0, {}}, short_of_pixels}) {
    const auto ico = encode_ico(std::span(&image, 1));
    ASSERT_FALSE(ico.has_value()) << image.width << " x " << image.height;
    EXPECT_EQ(ico.error().kind(), PngError::Kind::IconUnwritable);
  }
  EXPECT_EQ(encode_ico(std::vector{numbered(257, 1)}).error().message(),
            "could not write the icon file: an icon image must be 1 to 256 pixels a side, 257 x 1 given");
}

}  // namespace
}  // namespace brindlepot::platform
