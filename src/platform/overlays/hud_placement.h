#pragma once

#include <cstdint>
#include <optional>

namespace brindlepot::platform {

// A rectangle in screen pixels, right and bottom exclusive.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct HudPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const HudPosition&) const = default;
};

// Assumed when the system cannot say where its work area is.
inline constexpr ScreenRect kDefaultWorkArea{0, 0, 1920, 1080};

// The display scale for a system DPI: dpi / 96, exactly 1 when the system reports 0.
float hud_display_scale(std::uint32_t dpi);

// Where a HUD frame goes: centred on the primary work area (none when its query failed), its
// bottom edge 48 logical pixels above the work area's bottom. Never clamped to the screen.
HudPosition place_hud(std::optional<ScreenRect> work_area, std::uint32_t dpi, std::uint32_t frame_width,
                      std::uint32_t frame_height);

}  // namespace brindlepot::platform
