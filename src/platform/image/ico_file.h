#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/image/png_image.h"

namespace brindlepot::platform {

// The largest side a Windows icon image may have.
inline constexpr std::uint32_t kMaxIcoSide = 256;

// A Windows icon file (.ico) holding the images in the given order: a 256-pixel image as PNG,
// smaller ones as 32-bit bitmaps with their transparency mask, the form every Windows reader
// takes. Refused (PngError::icon_unwritable): no image, more than 65,535, an image whose pixels do
// not fill its sides, or a side of 0 or above 256.
std::expected<std::vector<std::uint8_t>, PngError> encode_ico(std::span<const RgbaImage> images);

}  // namespace brindlepot::platform
