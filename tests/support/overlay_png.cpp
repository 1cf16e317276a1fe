#include "overlay_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace brindlepot::test {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
  if (alpha == 0) return 0;
  const double value = std::round(static_cast<double>(channel) * 255.0 / alpha);
  return static_cast<std::uint8_t>(std::min(value, 255.0));
}

}  // namespace

bool write_overlay_png(const platform::OverlayFrame& frame, const std::filesystem::path& path) {
  const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 4;
  if (frame.width == 0 || frame.height == 0 || frame.pixels.size() < row_bytes * frame.height) return false;

  std::vector<std::uint8_t> rgba(row_bytes * frame.height);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t alpha = frame.pixels[i + 3];
    rgba[i] = unpremultiply(frame.pixels[i + 2], alpha);
    rgba[i + 1] = unpremultiply(frame.pixels[i + 1], alpha);
    rgba[i + 2] = unpremultiply(frame.pixels[i], alpha);
    rgba[i + 3] = alpha;
  }

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::size_t row = 0; row < frame.height; ++row) png_write_row(png, rgba.data() + row * row_bytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

std::optional<platform::OverlayFrame> read_overlay_png(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info == nullptr ? nullptr : &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  platform::OverlayFrame frame;
  frame.width = png_get_image_width(png, info);
  frame.height = png_get_image_height(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 4;
  std::vector<std::uint8_t> rgba(row_bytes * frame.height);
  for (std::size_t row = 0; row < frame.height; ++row) png_read_row(png, rgba.data() + row * row_bytes, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  const auto premultiply = [](std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>(std::lround(static_cast<double>(channel) * alpha / 255.0));
  };
  frame.pixels.resize(rgba.size());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t alpha = rgba[i + 3];
    frame.pixels[i] = premultiply(rgba[i + 2], alpha);
    frame.pixels[i + 1] = premultiply(rgba[i + 1], alpha);
    frame.pixels[i + 2] = premultiply(rgba[i], alpha);
    frame.pixels[i + 3] = alpha;
  }
  return frame;
}

std::filesystem::path overlay_png_folder() { return VELNOR_OVERLAY_PNG_DIR; }

bool dump_overlay_png(const platform::OverlayFrame& frame, std::string_view name) {
  std::error_code error;
  std::filesystem::create_directories(overlay_png_folder(), error);
  return write_overlay_png(frame, overlay_png_folder() / (std::string(name) + ".png"));
}

}  // namespace brindlepot::test
