/*
 * Converts overlay frames to PNG files and back. Frames hold blue, green, red, alpha with the
 * colour multiplied by alpha, while the PNG side takes red, green, blue, alpha with plain colour,
 * so both directions swap the outer colour bytes and rescale. The dump function is the same writer
 * aimed at the build tree's folder.
 */
#include "overlay_png.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/read_whole_file.h"
#include "platform/image/png_image.h"

namespace brindlepot::test {
namespace {

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
  // Avoids dividing by zero; the colour of a fully transparent pixel is dropped and reads back as
  // 0.
  if (alpha == 0) return 0;
  const double value = std::round(static_cast<double>(channel) * 255.0 / alpha);
  // A channel above its alpha would overflow the byte: 200 at alpha 100 gives 510, is stored as
  // 255 and reads back as 100.
  return static_cast<std::uint8_t>(std::min(value, 255.0));
}

}  // namespace

bool write_overlay_png(const platform::OverlayFrame& frame, const std::filesystem::path& path) {
  const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 4;
  // The loop below relies on this size check; bytes beyond width × height × 4 are accepted but not
  // written.
  if (frame.width == 0 || frame.height == 0 || frame.pixels.size() < row_bytes * frame.height) return false;

  std::vector<std::uint8_t> rgba(row_bytes * frame.height);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t alpha = frame.pixels[i + 3];
    rgba[i] = unpremultiply(frame.pixels[i + 2], alpha);
    rgba[i + 1] = unpremultiply(frame.pixels[i + 1], alpha);
    rgba[i + 2] = unpremultiply(frame.pixels[i], alpha);
    rgba[i + 3] = alpha;
  }

  const auto png = platform::encode_png_rgba({frame.width, frame.height, std::move(rgba)});
  if (!png) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // Flushing here lets a failed open or a late write error reach the result.
  return static_cast<bool>(file.flush());
}

std::optional<platform::OverlayFrame> read_overlay_png(const std::filesystem::path& path) {
  const auto bytes = core::read_whole_file(path);
  if (!bytes) return std::nullopt;
  auto image = platform::decode_png_rgba(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!image) return std::nullopt;
  // Undoes unpremultiply exactly while channel <= alpha: 50 at alpha 100 is stored as 128, and 128
  // * 100 / 255 rounds back to 50.
  const auto premultiply = [](std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>(std::lround(static_cast<double>(channel) * alpha / 255.0));
  };
  platform::OverlayFrame frame;
  frame.width = image->width;
  frame.height = image->height;
  frame.pixels.resize(image->pixels.size());
  const std::vector<std::uint8_t>& rgba = image->pixels;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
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
  // The error is dropped because a missing folder makes the write below return false.
  std::filesystem::create_directories(overlay_png_folder(), error);
  return write_overlay_png(frame, overlay_png_folder() / (std::string(name) + ".png"));
}

}  // namespace brindlepot::test
