#include "platform/image/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace brindlepot::platform {
namespace {

struct ReadState {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  std::string error;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->offset) png_error(png, "the image data ends early");
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// libpng reports through a long jump; the text is kept for the error value.
void keep_error(png_structp png, png_const_charp text) {
  auto* text_slot = static_cast<std::string*>(png_get_error_ptr(png));
  *text_slot = text;
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// The decoding steps between setjmp and the end live apart from any object with a destructor,
// since a long jump skips destructors.
bool decode_into(png_structp png, png_infop info, RgbaImage& image, std::vector<png_bytep>& rows, bool& too_large) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (width > kMaxPngSide || height > kMaxPngSide) {
    too_large = true;
    return false;
  }
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "unexpected row layout");

  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool encode_into(png_structp png, png_infop info, const RgbaImage& image, std::vector<std::uint8_t>& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string PngError::message() const {
  switch (kind_) {
    case Kind::NotPng:
      return "not a PNG image";
    case Kind::Unreadable:
      return "unreadable PNG image: " + text_;
    case Kind::TooLarge:
      return "PNG image too large";
    case Kind::Unwritable:
      return "could not encode the PNG image: " + text_;
    case Kind::IconUnwritable:
      return "could not write the icon file: " + text_;
  }
  return "PNG error";
}

std::expected<RgbaImage, PngError> decode_png_rgba(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::unexpected(PngError::not_png());
  std::string error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
  if (png == nullptr) return std::unexpected(PngError::unreadable("out of memory"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::unexpected(PngError::unreadable("out of memory"));
  }
  ReadState state{bytes, 0, {}};
  png_set_read_fn(png, &state, read_bytes);
  RgbaImage image;
  std::vector<png_bytep> rows;
  bool too_large = false;
  const bool ok = decode_into(png, info, image, rows, too_large);
  png_destroy_read_struct(&png, &info, nullptr);
  if (too_large) return std::unexpected(PngError::too_large());
  if (!ok) return std::unexpected(PngError::unreadable(error.empty() ? "unknown libpng error" : error));
  return image;
}

std::expected<std::vector<std::uint8_t>, PngError> encode_png_rgba(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
    return std::unexpected(PngError::unwritable("the image has no pixels or is too large"));
  }
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::unexpected(PngError::unwritable("the pixel count does not match the size"));
  }
  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
  if (png == nullptr) return std::unexpected(PngError::unwritable("out of memory"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(PngError::unwritable("out of memory"));
  }
  std::vector<std::uint8_t> out;
  const bool ok = encode_into(png, info, image, out);
  png_destroy_write_struct(&png, &info);
  if (!ok) return std::unexpected(PngError::unwritable(error));
  return out;
}

}  // namespace brindlepot::platform
