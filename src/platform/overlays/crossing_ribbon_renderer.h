#pragma once

#include <cstdint>
#include <optional>

#include "platform/crossing_ribbon.h"
#include "platform/overlay_frame.h"

namespace brindlepot::platform {

// Frames larger than this on either side are never drawn: it bounds the allocation.
inline constexpr std::int32_t kRibbonMaxSide = 8192;

// Draws the ribbon's strokes as glowing tapered capsules into a premultiplied frame that covers
// the bounding box of every stroke, visible or not. Nothing when no stroke is visible, the box is
// empty or too large, or no pixel is bright enough to show. Pure: safe on any thread.
std::optional<OverlayFrame> render_crossing_ribbon(const CrossingRibbon& ribbon);

}  // namespace brindlepot::platform
