#pragma once

// What every artwork tool does with what it made: write it whole, or say why not.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

#include "platform/image/png_image.h"

namespace brindlepot::tools {

inline bool write_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "could not write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

inline bool write_png_output(const std::filesystem::path& path, const platform::RgbaImage& image) {
  const auto png = platform::encode_png_rgba(image);
  if (!png) {
    std::fprintf(stderr, "%s\n", png.error().message().c_str());
    return false;
  }
  return write_output(path, *png);
}

}  // namespace brindlepot::tools
