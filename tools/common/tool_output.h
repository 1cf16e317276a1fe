#pragma once

// What every artwork tool does with what it made: write it whole, or say why not.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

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

}  // namespace brindlepot::tools
