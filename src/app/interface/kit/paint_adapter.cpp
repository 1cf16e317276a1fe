#include "app/interface/kit/paint_adapter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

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

void add_to_draw_list(ImDrawList& list, const Shape& shape) {
  std::visit(
      [&list](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, FilledRect>) {
          add_to_draw_list(list, std::span<const FilledRect>(&s, 1));
        } else if constexpr (std::is_same_v<T, TexturedQuad>) {
          add_to_draw_list(list, s);
        } else if constexpr (std::is_same_v<T, FilledCircle>) {
          list.AddCircleFilled(vec(s.centre), s.radius, toolkit_colour(s.colour), 0);
        } else if constexpr (std::is_same_v<T, CircleOutline>) {
          list.AddCircle(vec(s.centre), s.radius, toolkit_colour(s.colour), 0, s.width);
        } else if constexpr (std::is_same_v<T, Polyline>) {
          std::vector<ImVec2> points;
          points.reserve(s.points.size());
          for (const Point p : s.points) points.push_back(vec(p));
          list.AddPolyline(points.data(), static_cast<int>(points.size()), toolkit_colour(s.colour), 0, s.width);
        } else if constexpr (std::is_same_v<T, RoundedRect>) {
          if (s.fill.a != 0) list.AddRectFilled(vec(s.rect.min), vec(s.rect.max), toolkit_colour(s.fill), s.radius);
          if (s.stroke_width > 0 && s.stroke.a != 0) {
            list.AddRect(vec(s.rect.min), vec(s.rect.max), toolkit_colour(s.stroke), s.radius, 0, s.stroke_width);
          }
        } else if constexpr (std::is_same_v<T, TriangleMesh>) {
          // The toolkit's indices are 16-bit; it starts a new vertex run when one would overflow,
          // so the base is read after reserving.
          const auto vertex_count = static_cast<int>(s.vertices.size());
          const auto index_count = static_cast<int>(s.indices.size());
          if (vertex_count == 0 || index_count == 0 || vertex_count > 0xFFFF) return;
          list.PrimReserve(index_count, vertex_count);
          const ImDrawIdx base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
          const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
          for (const ColouredVertex& v : s.vertices) list.PrimWriteVtx(vec(v.position), uv, toolkit_colour(v.colour));
          for (const std::uint32_t index : s.indices) list.PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
        }
      },
      shape);
}

}  // namespace brindlepot::app
