#pragma once

#include <string_view>

#include "platform/image/png_image.h"

namespace brindlepot::app {

inline constexpr std::string_view kBundledIconDefect = "the bundled Velnor icon must be a valid PNG";

// The embedded application icon as straight RGBA: the window's, the brand emblem's and the
// tray's picture. It is part of the program, so one that does not decode whole ends it with
// kBundledIconDefect.
platform::RgbaImage bundled_app_icon();

}  // namespace brindlepot::app
