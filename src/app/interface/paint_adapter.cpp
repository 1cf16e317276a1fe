#include "app/interface/paint_adapter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace brindlepot::app {
namespace {

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255.0, std::floor(channel * 255.0 / alpha + 0.5)));
}

ImVec2 vec(Point p) { return {p.x, p.y}; }

}  // namespace

std::uint32_t toolkit_colour(PremultipliedRgba colour) {
  return IM_COL32(unpremultiply(colour.r, colour.a), unpremultiply(colour.g, colour.a),
                  unpremultiply(colour.b, colour.a), colour.a);
}

void add_to_draw_list(ImDrawList& list, std::span<const FilledRect> rects) {
  for (const FilledRect& rect : rects) list.AddRectFilled(vec(rect.rect.min), vec(rect.rect.max), toolkit_colour(rect.colour));
}

void add_to_draw_list(ImDrawList& list, const TexturedQuad& quad) {
  // The toolkit's texture identity is a pointer-sized value holding the store's id.
  const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(quad.texture.id));
  list.AddImage(texture, vec(quad.rect.min), vec(quad.rect.max), {0, 0}, {1, 1}, toolkit_colour(quad.tint));
}

}  // namespace brindlepot::app
