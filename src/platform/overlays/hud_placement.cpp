#include "platform/overlays/hud_placement.h"

#include <cmath>

#include "platform/overlays/pixel_math.h"

namespace brindlepot::platform {
namespace {

constexpr float kLogicalDpi = 96.0F;
constexpr float kBottomMargin = 48.0F;

}  // namespace

float hud_display_scale(std::uint32_t dpi) {
  return dpi == 0 ? 1.0F : static_cast<float>(dpi) / kLogicalDpi;
}

HudPosition place_hud(std::optional<ScreenRect> work_area, std::uint32_t dpi, std::uint32_t frame_width,
                      std::uint32_t frame_height) {
  const ScreenRect area = work_area.value_or(kDefaultWorkArea);
  const std::int64_t margin =
      dpi == 0 ? static_cast<std::int64_t>(kBottomMargin)
               : saturate_i32(std::trunc(static_cast<float>(dpi) / kLogicalDpi * kBottomMargin));
  // Worked in 64 bits (C++ division truncates toward zero as well), then held to 32: a frame of
  // an absurd size must not wrap around to an ordinary position.
  const std::int64_t span = std::int64_t{area.right} - area.left - std::int64_t{frame_width};
  const std::int64_t x = area.left + span / 2;
  const std::int64_t y = area.bottom - (std::int64_t{frame_height} + margin);
  return {saturate_i32(static_cast<double>(x)), saturate_i32(static_cast<double>(y))};
}

}  // namespace brindlepot::platform
