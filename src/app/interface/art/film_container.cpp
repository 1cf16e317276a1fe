/*
 * Reads and writes the film container. parse checks the header, then walks the records, each an
 * 8-byte head followed by its PNG bytes, and keeps views into the input instead of copies.
 * encode_film_container writes the same layout, so a change to a field's order or width has to be
 * made in both.
 */
#include "app/interface/art/film_container.h"

#include <algorithm>
#include <array>
#include <limits>

namespace brindlepot::app {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'Q', 'Z', 'F', 'I', 'L', 'M', '1', 0};

// The readers do no bounds check; parse makes sure the bytes are there before it calls them.
std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 as a plain int
// would reach the sign bit.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Lowest byte first, to match read_u32: 0x01020304 is written as 04 03 02 01.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::optional<FilmContainer> FilmContainer::parse(std::span<const std::uint8_t> bytes) {
  // The size is tested first because the comparison reads eight bytes of the input, and the fixed
  // header reads below rely on it too.
  if (bytes.size() < kFilmHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
  FilmContainer film;
  film.width = read_u16(bytes, 8);
  film.height = read_u16(bytes, 10);
  film.fps = read_u16(bytes, 12);
  const std::uint16_t count = read_u16(bytes, 14);
  if (count == 0) return std::nullopt;

  film.frames.reserve(count);
  std::size_t at = kFilmHeaderSize;
  for (std::uint16_t i = 0; i < count; ++i) {
    // `at` never passes the end of the input, so this subtraction cannot wrap. Comparing what is
    // left, rather than adding a length to `at`, also keeps a huge length from overflowing.
    if (bytes.size() - at < kFilmRecordHeadSize) return std::nullopt;
    const float x = read_u16(bytes, at);
    const float y = read_u16(bytes, at + 2);
    const std::uint32_t length = read_u32(bytes, at + 4);
    at += kFilmRecordHeadSize;
    if (bytes.size() - at < length) return std::nullopt;
    film.frames.push_back({bytes.subspan(at, length), x, y});
    // With a first PNG of 100 bytes, the next record starts at 16 + 8 + 100 = 124.
    at += length;
  }
  if (film.fps == 0) return std::nullopt;
  return film;
}

std::optional<std::vector<std::uint8_t>> encode_film_container(std::uint16_t width, std::uint16_t height,
                                                               std::uint16_t fps,
                                                               std::span<const FilmPatch> patches) {
  if (patches.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  put_u16(out, width);
  put_u16(out, height);
  put_u16(out, fps);
  put_u16(out, static_cast<std::uint16_t>(patches.size()));
  for (const FilmPatch& patch : patches) {
    // Checked before the cast, which would otherwise cut the length short and make a reader lose
    // its place in the records.
    if (patch.png.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    put_u16(out, patch.x);
    put_u16(out, patch.y);
    put_u32(out, static_cast<std::uint32_t>(patch.png.size()));
    out.insert(out.end(), patch.png.begin(), patch.png.end());
  }
  return out;
}

}  // namespace brindlepot::app
