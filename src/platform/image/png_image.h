#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace brindlepot::platform {

// Straight (not premultiplied) red, green, blue, alpha, 8 bits each, rows top-down.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const RgbaImage&) const = default;
};

class PngError {
 public:
  // IconUnwritable: a Windows icon file (ico_file.h) could not hold the images given.
  enum class Kind : std::uint8_t { NotPng, Unreadable, TooLarge, Unwritable, IconUnwritable };

  static PngError not_png() { return {Kind::NotPng, {}}; }
  // libpng's own text.
  static PngError unreadable(std::string text) { return {Kind::Unreadable, std::move(text)}; }
  static PngError too_large() { return {Kind::TooLarge, {}}; }
  static PngError unwritable(std::string text) { return {Kind::Unwritable, std::move(text)}; }
  static PngError icon_unwritable(std::string text) { return {Kind::IconUnwritable, std::move(text)}; }

  Kind kind() const { return kind_; }
  // "not a PNG image", "unreadable PNG image: <libpng's text>", …
  std::string message() const;

  bool operator==(const PngError&) const = default;

 private:
  PngError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// Images above this many pixels a side are refused before any pixel memory is taken: no picture
// the program carries or makes comes near it, and a hostile header could ask for gigabytes.
inline constexpr std::uint32_t kMaxPngSide = 8192;

// Any PNG (palette, grey, 16-bit, interlaced, with or without alpha) as 8-bit RGBA.
std::expected<RgbaImage, PngError> decode_png_rgba(std::span<const std::uint8_t> bytes);

// An 8-bit RGBA PNG of the image; the same image always gives the same bytes.
std::expected<std::vector<std::uint8_t>, PngError> encode_png_rgba(const RgbaImage& image);

}  // namespace brindlepot::platform
