/*
 * Finds the embedded icon, decodes it and accepts it when the pixel buffer holds exactly width ×
 * height × 4 bytes; a missing asset, a failed decode and a wrong size all reach the same message
 * and abort.
 */
#include "app/interface/art/app_icon.h"

#include <cstdio>
#include <cstdlib>

#include "brindlepot_interface_assets.h"

namespace brindlepot::app {

platform::RgbaImage bundled_app_icon() {
  if (const auto bytes = assets::find_asset("velnor-icon.png")) {
    auto icon = platform::decode_png_rgba(*bytes);
    if (icon && icon->pixels.size() == std::size_t{icon->width} * icon->height * 4) return std::move(*icon);
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kBundledIconDefect.size()), kBundledIconDefect.data());
  std::abort();
}

}  // namespace brindlepot::app
