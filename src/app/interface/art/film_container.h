#pragma once

// The film's container, "QZFILM1": a header and PNG patches one after the other, all integers
// little-endian. Only the standard library, so the fuzz build and the film tool compile this
// source in without the application.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brindlepot::app {

inline constexpr std::size_t kFilmHeaderSize = 16;
inline constexpr std::size_t kFilmRecordHeadSize = 8;

// One patch: a view of its PNG bytes (never copied; they stay in the program image) and where it
// goes, in film pixels.
struct FilmFrame {
  std::span<const std::uint8_t> png;
  float x = 0;
  float y = 0;
};

struct FilmContainer {
  float width = 0;
  float height = 0;
  std::uint16_t fps = 0;
  std::vector<FilmFrame> frames;

  // Nothing when the magic is wrong, the frame count or the frame rate is 0, or a record runs
  // past the end. Trailing bytes are not looked at; width and height are not checked.
  static std::optional<FilmContainer> parse(std::span<const std::uint8_t> bytes);
};

// What the packer writes: one patch with its place.
struct FilmPatch {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::vector<std::uint8_t> png;
};

// Nothing when a field does not fit its width (over 65535 frames, a PNG of 4 GiB).
std::optional<std::vector<std::uint8_t>> encode_film_container(std::uint16_t width, std::uint16_t height,
                                                               std::uint16_t fps,
                                                               std::span<const FilmPatch> patches);

}  // namespace brindlepot::app
