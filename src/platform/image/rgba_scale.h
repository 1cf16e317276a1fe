#pragma once

#include <cstdint>

#include "platform/image/png_image.h"

namespace brindlepot::platform {

// The image at another size, each new pixel the average of the source area it covers, weighed
// by coverage and by alpha (so fully transparent pixels lend no colour to their neighbours).
// The same size gives the same image; a side of 0 gives an empty image.
RgbaImage scale_rgba_by_area(const RgbaImage& source, std::uint32_t width, std::uint32_t height);

}  // namespace brindlepot::platform
