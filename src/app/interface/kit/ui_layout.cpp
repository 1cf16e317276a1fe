#include "app/interface/kit/ui.h"

// Layout and painting: lines, spacing, columns, groups, frame boxes and painted shapes.

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include "app/interface/kit/ui_detail.h"

namespace brindlepot::app {

using namespace ui_detail;

struct Ui::FrameBox {
  explicit FrameBox(const FrameStyle& frame_style) : style(frame_style) {}
  FrameStyle style;
  std::string id;
  Point start;
  ImDrawListSplitter splitter;
};

Rect Ui::allocate(std::string_view id, Point size) {
  ImGui::PushID(text(id).c_str());
  ImGui::Dummy({size.x, size.y});
  ImGui::PopID();
  record(WidgetKind::Area, id);
  return widgets_.back().rect;
}

void Ui::paint(std::span<const FilledRect> rects) { add_to_draw_list(*ImGui::GetWindowDrawList(), rects); }

void Ui::paint(const TexturedQuad& quad) { add_to_draw_list(*ImGui::GetWindowDrawList(), quad); }

void Ui::paint(std::span<const Shape> shapes) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (const Shape& shape : shapes) add_to_draw_list(list, shape);
}

void Ui::paint_within(Rect clip, std::span<const Shape> shapes) {
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.PushClipRect({clip.min.x, clip.min.y}, {clip.max.x, clip.max.y}, true);
  for (const Shape& shape : shapes) add_to_draw_list(list, shape);
  list.PopClipRect();
}

void Ui::same_line(float spacing) { ImGui::SameLine(0.0f, spacing); }

void Ui::new_line() { ImGui::NewLine(); }

void Ui::space(float points) { ImGui::Dummy({0.0f, points}); }

void Ui::space_x(float points) {
  ImGui::Dummy({points, 0.0f});
  ImGui::SameLine(0.0f, 0.0f);
}

float Ui::available_width() const {
  float width = ImGui::GetContentRegionAvail().x;
  if (!columns_.empty()) width = std::min(width, columns_.back().right - ImGui::GetCursorScreenPos().x);
  return std::max(width, 0.0f);
}

Point Ui::item_spacing() const {
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  return {spacing.x, spacing.y};
}

float Ui::available_height() const { return std::max(ImGui::GetContentRegionAvail().y, 0.0f); }

Point Ui::cursor() const {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  return {at.x, at.y};
}

float Ui::line_left() const {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  return window->Pos.x + window->DC.Indent.x + window->DC.ColumnsOffset.x;
}

float Ui::region_right() const {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  return columns_.empty() ? right : std::min(right, columns_.back().right);
}

namespace {

// Text wraps at `right` (in screen coordinates) until the matching PopTextWrapPos.
void wrap_text_at(float right) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The wrap position is local to the window, and 0 means "the region's end": keep it off 0.
  ImGui::PushTextWrapPos(std::max(right - window->Pos.x + window->Scroll.x, 0.001f));
}

}  // namespace

void Ui::begin_column(float width) {
  const Point start = cursor();
  columns_.push_back({start.x + std::max(width, 0.0f), start});
  ImGui::BeginGroup();
  wrap_text_at(columns_.back().right);
}

Rect Ui::end_column() {
  const Column column = columns_.back();
  columns_.pop_back();
  ImGui::PopTextWrapPos();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The column is as wide as asked, whatever its widgets took.
  window->DC.CursorMaxPos.x = column.right;
  ImGui::EndGroup();
  return last_item_rect();
}

void Ui::begin_group() { ImGui::BeginGroup(); }

Rect Ui::end_group() {
  ImGui::EndGroup();
  return last_item_rect();
}

void Ui::begin_frame_box(std::string_view id, const FrameStyle& style) {
  auto box = std::make_shared<FrameBox>(style);
  box->id = std::string(id);
  box->start = cursor();
  const float outer_right = box->start.x + available_width();
  // Contents go on the upper channel, so the background painted once their size is known
  // still lies under them.
  box->splitter.Split(ImGui::GetWindowDrawList(), 2);
  box->splitter.SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos({box->start.x + style.margin_x, box->start.y + style.margin_y});
  ImGui::BeginGroup();
  columns_.push_back({outer_right - style.margin_x, box->start});
  // Text inside wraps at the frame's inner edge, not at the edge of the column around it.
  wrap_text_at(columns_.back().right);
  frames_.push_back(std::move(box));
}

Rect Ui::end_frame_box() {
  const std::shared_ptr<FrameBox> box = frames_.back();
  frames_.pop_back();
  columns_.pop_back();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  const ImVec2 inner_max = ImGui::GetItemRectMax();
  const FrameStyle& style = box->style;
  const Rect outer{box->start, {inner_max.x + style.margin_x, inner_max.y + style.margin_y}};
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, outer.max.x);
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, outer.max.y);
  ImGui::EndGroup();
  ImDrawList* list = ImGui::GetWindowDrawList();
  box->splitter.SetCurrentChannel(list, 0);
  const float inset = style.stroke_width / 2;
  add_to_draw_list(*list, Shape{RoundedRect{{{outer.min.x + inset, outer.min.y + inset}, {outer.max.x - inset, outer.max.y - inset}},
                                            style.radius, style.fill, style.stroke_width, style.stroke}});
  box->splitter.Merge(list);
  record(WidgetKind::Area, box->id);
  widgets_.back().rect = outer;
  return outer;
}

}  // namespace brindlepot::app
