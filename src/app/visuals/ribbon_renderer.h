#pragma once

#include <functional>
#include <optional>

#include "platform/crossing_ribbon.h"
#include "platform/overlay_frame.h"

namespace brindlepot::app {

// Turns the strokes of one burst frame into pixels; none when nothing is to be shown. Called on
// the crossing-burst thread, so it must not touch anything the owner's thread uses.
using RibbonRenderer = std::function<std::optional<platform::OverlayFrame>(const platform::CrossingRibbon&)>;

// A cheap renderer tests may inject in place of the glowing one: nothing when no stroke is
// visible (alpha at most 0.004 or width at most 0.2), otherwise a flat rectangle of the colour,
// at the brightest stroke's opacity, over the visible strokes' bounding box widened by the glow
// margin. Nothing, too, for a box wider or taller than 8192 pixels.
std::optional<platform::OverlayFrame> stand_in_ribbon_renderer(const platform::CrossingRibbon& ribbon);

// The renderer a burst driver uses unless it is given another: platform::render_crossing_ribbon.
RibbonRenderer default_ribbon_renderer();

}  // namespace brindlepot::app
