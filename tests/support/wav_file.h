#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace brindlepot::test {

struct WavAudio {
  std::vector<float> samples;  // mono, -1 … 1
  std::uint32_t sample_rate = 0;
};

// A 16-bit PCM mono RIFF file, as espeak-ng and sox write them; none for anything else.
inline std::optional<WavAudio> read_wav_mono16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  WavAudio audio;
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "data" && (size > bytes.size() - body)) size = bytes.size() - body;  // streamed length
    if (body + size > bytes.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      format_ok = u16(body) == 1 && u16(body + 2) == 1 && u16(body + 14) == 16;
      audio.sample_rate = u32(body + 4);
    } else if (id == "data" && format_ok) {
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        std::int16_t v = 0;
        std::memcpy(&v, bytes.data() + body + i, 2);
        audio.samples.push_back(static_cast<float>(v) / 32768.0f);
      }
      return audio;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace brindlepot::test
