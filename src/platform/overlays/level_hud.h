#pragma once

#include <cstdint>

#include "platform/overlay_frame.h"

namespace brindlepot::platform {

// The brightness display: a dark pill 260 × 52 design units with a sun symbol and a bar showing
// `level` percent (above 100 counts as 100), drawn at `scale` (held to 0.5..4). Origin (0, 0):
// the HUD window places it. Pure.
OverlayFrame render_level_hud(std::uint8_t level, float scale);

}  // namespace brindlepot::platform
