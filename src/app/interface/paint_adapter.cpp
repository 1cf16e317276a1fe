#include "app/interface/paint_adapter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <string_view>
#include <vector>

namespace brindlepot::app {
namespace {

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255.0, std::floor(channel * 255.0 / alpha + 0.5)));
}

ImVec2 vec(Point p) { return {p.x, p.y}; }

// The lines the toolkit's word wrap makes of `text` at `width` (one line when width is 0).
std::vector<std::string_view> wrapped_lines(ImFont& font, float size, std::string_view text, float width) {
  std::vector<std::string_view> lines;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    const char* line_end = end;
    if (const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      line_end = static_cast<const char*>(newline);
    }
    if (width > 0) {
      const char* wrap = font.CalcWordWrapPositionA(size / font.FontSize, at, line_end, width);
      if (wrap == at) wrap = at + 1;  // a word wider than the line still advances
      line_end = std::min(line_end, wrap);
    }
    lines.emplace_back(at, static_cast<std::size_t>(line_end - at));
    at = line_end;
    while (at < end && (*at == ' ' || *at == '\n')) ++at;
  }
  return lines;
}

void add_text(ImDrawList& list, const PaintedText& shape) {
  ImFont* font = ImGui::GetFont();
  if (font == nullptr || shape.text.empty()) return;
  const std::vector<std::string_view> lines = wrapped_lines(*font, shape.size, shape.text, shape.wrap_width);
  const float line_height = shape.size;
  const float block = line_height * static_cast<float>(lines.size());
  float top = shape.anchor.y;
  if (shape.placement == TextPlacement::Centre) top -= block / 2;
  if (shape.placement == TextPlacement::BottomCentre) top -= block;
  for (const std::string_view line : lines) {
    const ImVec2 size = font->CalcTextSizeA(shape.size, FLT_MAX, 0, line.data(), line.data() + line.size());
    list.AddText(font, shape.size, {shape.anchor.x - size.x / 2, top}, toolkit_colour(shape.colour), line.data(),
                 line.data() + line.size());
    top += line_height;
  }
}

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

void add_to_draw_list(ImDrawList& list, std::span<const Shape> shapes) {
  for (const Shape& shape : shapes) {
    if (const auto* rect = std::get_if<RoundedRect>(&shape)) {
      list.AddRectFilled(vec(rect->rect.min), vec(rect->rect.max), toolkit_colour(rect->fill), rect->corner);
    } else if (const auto* outline = std::get_if<RoundedOutline>(&shape)) {
      list.AddRect(vec(outline->rect.min), vec(outline->rect.max), toolkit_colour(outline->colour), outline->corner,
                   0, outline->thickness);
    } else if (const auto* line = std::get_if<LineSegment>(&shape)) {
      list.AddLine(vec(line->from), vec(line->to), toolkit_colour(line->colour), line->thickness);
    } else if (const auto* circle = std::get_if<FilledCircle>(&shape)) {
      list.AddCircleFilled(vec(circle->centre), circle->radius, toolkit_colour(circle->colour));
    } else if (const auto* text = std::get_if<PaintedText>(&shape)) {
      add_text(list, *text);
    }
  }
}

}  // namespace brindlepot::app
