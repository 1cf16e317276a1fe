#pragma once

// The one place painted values meet the toolkit's draw lists. The pure side computes colours
// premultiplied where the painting rules say so; ImGui's OpenGL pipeline blends straight alpha,
// so colours are converted here.
#include <cstdint>
#include <span>

#include "app/interface/kit/paint.h"

struct ImDrawList;

namespace brindlepot::app {

// The straight-alpha colour a premultiplied one stands for, packed as the toolkit's ImU32.
std::uint32_t toolkit_colour(PremultipliedRgba colour);

void add_to_draw_list(ImDrawList& list, std::span<const FilledRect> rects);
void add_to_draw_list(ImDrawList& list, const TexturedQuad& quad);
void add_to_draw_list(ImDrawList& list, const Shape& shape);

}  // namespace brindlepot::app
