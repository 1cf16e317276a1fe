#include "platform/image/ico_file.h"

#include <string>

namespace brindlepot::platform {
namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put_u16(out, value & 0xffff);
  put_u16(out, value >> 16);
}

// BITMAPINFOHEADER, the colour rows and the mask rows, both bottom-up. The header's height counts
// both halves; mask rows are padded to 32 bits, and a mask bit is set where nothing shows.
std::vector<std::uint8_t> bitmap_entry(const RgbaImage& image) {
  const std::uint32_t mask_row = (image.width + 31) / 32 * 4;
  const std::uint32_t colour_bytes = image.width * image.height * 4;
  std::vector<std::uint8_t> out;
  put_u32(out, kBitmapHeaderSize);
  put_u32(out, image.width);
  put_u32(out, image.height * 2);
  put_u16(out, 1);   // planes
  put_u16(out, 32);  // bits per pixel
  put_u32(out, 0);   // uncompressed
  put_u32(out, colour_bytes + mask_row * image.height);
  for (int i = 0; i < 4; ++i) put_u32(out, 0);  // resolution and palette: unused
  for (std::uint32_t row = image.height; row-- > 0;) {
    const std::uint8_t* pixel = &image.pixels[static_cast<std::size_t>(row) * image.width * 4];
    for (std::uint32_t x = 0; x < image.width; ++x, pixel += 4) {
      out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
    }
  }
  for (std::uint32_t row = image.height; row-- > 0;) {
    std::vector<std::uint8_t> bits(mask_row);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (image.pixels[(static_cast<std::size_t>(row) * image.width + x) * 4 + 3] == 0) {
        bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, PngError> encode_ico(std::span<const RgbaImage> images) {
  if (images.empty() || images.size() > 0xffff) {
    return std::unexpected(PngError::icon_unwritable("an icon file holds 1 to 65535 images"));
  }
  std::vector<std::vector<std::uint8_t>> entries;
  for (const RgbaImage& image : images) {
    const std::string sides = std::to_string(image.width) + " x " + std::to_string(image.height);
    if (image.width == 0 || image.height == 0 || image.width > kMaxIcoSide || image.height > kMaxIcoSide) {
      return std::unexpected(PngError::icon_unwritable("an icon image must be 1 to 256 pixels a side, " + sides + " given"));
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
      return std::unexpected(PngError::icon_unwritable("the pixels of a " + sides + " image do not fill it"));
    }
    if (image.width == kMaxIcoSide || image.height == kMaxIcoSide) {
      auto png = encode_png_rgba(image);
      if (!png) return std::unexpected(png.error());
      entries.push_back(std::move(*png));
    } else {
      entries.push_back(bitmap_entry(image));
    }
  }

  std::vector<std::uint8_t> out;
  put_u16(out, 0);
  put_u16(out, 1);  // icon (2 would be a cursor)
  put_u16(out, static_cast<std::uint32_t>(images.size()));
  std::size_t offset = kDirectorySize + kEntrySize * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A side of 256 is written as 0: the field has one byte.
    out.push_back(static_cast<std::uint8_t>(images[i].width % 256));
    out.push_back(static_cast<std::uint8_t>(images[i].height % 256));
    out.push_back(0);  // no palette
    out.push_back(0);
    put_u16(out, 1);
    put_u16(out, 32);
    put_u32(out, static_cast<std::uint32_t>(entries[i].size()));
    put_u32(out, static_cast<std::uint32_t>(offset));
    offset += entries[i].size();
  }
  for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace brindlepot::platform
