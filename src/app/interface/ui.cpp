#include "app/interface/ui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "app/interface/paint_adapter.h"

namespace brindlepot::app {
namespace {

std::string text(std::string_view view) { return std::string(view); }

Rect last_item_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {{min.x, min.y}, {max.x, max.y}};
}

}  // namespace

void Ui::begin_frame() {
  widgets_.clear();
  windows_.clear();
  disabled_.clear();
  repaint_within_.reset();
}

double Ui::time() const { return ImGui::GetTime(); }

void Ui::record(WidgetKind kind, std::string_view label, std::string value) {
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({kind, text(label), enabled, std::move(value), last_item_rect(),
                      windows_.empty() ? std::string() : windows_.back()});
}

void Ui::begin_disabled(bool disabled) {
  const bool outer = !disabled_.empty() && disabled_.back();
  disabled_.push_back(outer || disabled);
  ImGui::BeginDisabled(disabled);
}

void Ui::end_disabled() {
  ImGui::EndDisabled();
  if (!disabled_.empty()) disabled_.pop_back();
}

bool Ui::begin_window(std::string_view title) {
  // ImGui::End must follow ImGui::Begin whatever it returns.
  const bool open = ImGui::Begin(text(title).c_str());
  record_window(title, open);
  return open;
}

void Ui::record_window(std::string_view title, bool shown) {
  windows_.push_back(text(title));
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Window, text(title), enabled, shown ? "open" : "collapsed",
                      {{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}}, text(title)});
}

void Ui::end_window() {
  ImGui::End();
  if (!windows_.empty()) windows_.pop_back();
}

bool Ui::button(std::string_view label) {
  const bool clicked = ImGui::Button(text(label).c_str());
  record(WidgetKind::Button, label);
  return clicked;
}

void Ui::label(std::string_view value) {
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  record(WidgetKind::Label, value);
}

bool Ui::checkbox(std::string_view label, bool& value) {
  const bool changed = ImGui::Checkbox(text(label).c_str(), &value);
  record(WidgetKind::Checkbox, label, value ? "true" : "false");
  return changed;
}

bool Ui::text_field(std::string_view id, std::string& value) {
  const bool changed = ImGui::InputText(text(id).c_str(), &value);
  record(WidgetKind::TextField, id, value);
  return changed;
}

bool Ui::combo(std::string_view label, std::size_t& selected, std::span<const std::string_view> items) {
  const std::string preview = selected < items.size() ? text(items[selected]) : std::string();
  return combo(label, preview, selected, items);
}

bool Ui::selectable(std::string_view label, bool selected) {
  const bool clicked = ImGui::Selectable(text(label).c_str(), selected);
  record(WidgetKind::Selectable, label, selected ? "true" : "false");
  return clicked;
}

bool Ui::collapsing(std::string_view label) {
  const bool open = ImGui::CollapsingHeader(text(label).c_str());
  record(WidgetKind::Collapsing, label, open ? "open" : "closed");
  return open;
}

void Ui::progress_bar(std::string_view id, float fraction) {
  ImGui::PushID(text(id).c_str());
  ImGui::ProgressBar(fraction);
  ImGui::PopID();
  record(WidgetKind::ProgressBar, id, std::to_string(fraction));
}

bool Ui::hyperlink(std::string_view value) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  ImGui::PopStyleColor();
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  record(WidgetKind::Hyperlink, value);
  return clicked;
}

void Ui::drag_source(std::string_view label, std::string_view type, std::string_view payload) {
  ImGui::Selectable(text(label).c_str());
  if (ImGui::BeginDragDropSource()) {
    ImGui::SetDragDropPayload(text(type).c_str(), payload.data(), payload.size());
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::EndDragDropSource();
  }
  record(WidgetKind::DragSource, label, text(payload));
}

std::optional<std::string> Ui::drop_target(std::string_view label, std::string_view type) {
  ImGui::Selectable(text(label).c_str());
  std::optional<std::string> dropped;
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(text(type).c_str())) {
      dropped.emplace(static_cast<const char*>(payload->Data), static_cast<std::size_t>(payload->DataSize));
    }
    ImGui::EndDragDropTarget();
  }
  record(WidgetKind::DropTarget, label, dropped.value_or(std::string()));
  return dropped;
}

void Ui::image(std::string_view label, TextureHandle texture, Point size, PremultipliedRgba tint) {
  const Rect area = allocate(label, size);
  widgets_.back().kind = WidgetKind::Image;
  add_to_draw_list(*ImGui::GetWindowDrawList(), TexturedQuad{area, texture, tint});
}

Rect Ui::allocate(std::string_view id, Point size) {
  ImGui::PushID(text(id).c_str());
  ImGui::Dummy({size.x, size.y});
  ImGui::PopID();
  record(WidgetKind::Area, id);
  return widgets_.back().rect;
}

void Ui::paint(std::span<const FilledRect> rects) { add_to_draw_list(*ImGui::GetWindowDrawList(), rects); }

void Ui::paint(const TexturedQuad& quad) { add_to_draw_list(*ImGui::GetWindowDrawList(), quad); }

void Ui::paint(std::span<const Shape> shapes) { add_to_draw_list(*ImGui::GetWindowDrawList(), shapes); }

bool Ui::begin_closable_window(std::string_view title, std::string_view id, bool& open) {
  const std::string name = text(title) + "###" + text(id);
  const bool shown = ImGui::Begin(name.c_str(), &open);
  record_window(title, shown);
  return shown;
}

bool Ui::radio(std::string_view label, bool active) {
  const bool clicked = ImGui::RadioButton(text(label).c_str(), active);
  record(WidgetKind::Selectable, label, active ? "true" : "false");
  return clicked;
}

bool Ui::combo(std::string_view label, std::string_view preview, std::size_t& selected,
               std::span<const std::string_view> items) {
  bool changed = false;
  const std::size_t before = widgets_.size();
  const bool list_open = ImGui::BeginCombo(text(label).c_str(), text(preview).c_str());
  Rect rect = last_item_rect();
  if (list_open) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(text(items[i]).c_str(), i == selected)) {
        selected = i;
        changed = true;
      }
      ImGui::PopID();
      record(WidgetKind::Selectable, items[i], i == selected ? "true" : "false");
    }
    ImGui::EndCombo();
    rect = last_item_rect();  // closing the list brings back the combo box as the last item
  }
  // The combo's own record comes before its items, as it is drawn before them.
  widgets_.insert(widgets_.begin() + static_cast<std::ptrdiff_t>(before),
                  {WidgetKind::Combo, text(label), disabled_.empty() || !disabled_.back(), text(preview), rect,
                   windows_.empty() ? std::string() : windows_.back()});
  return changed;
}

void Ui::hover_text(std::string_view value) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text(value).c_str());
}

Ui::AreaResponse Ui::sense_area(std::string_view id, Point size) {
  const bool released_over = ImGui::InvisibleButton(text(id).c_str(), {std::max(size.x, 1.0f), std::max(size.y, 1.0f)});
  AreaResponse response;
  response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // The release that ends a drag is not a click.
  response.clicked = released_over && ImGui::GetDragDropPayload() == nullptr;
  record(WidgetKind::Area, id);
  response.rect = widgets_.back().rect;
  return response;
}

void Ui::paint_foreground(std::string_view layer, std::span<const Shape> shapes) {
  add_to_draw_list(*ImGui::GetForegroundDrawList(), shapes);
  widgets_.push_back({WidgetKind::Area, text(layer), true, {}, {}, text(layer)});
}

void Ui::request_repaint(double seconds) {
  if (!repaint_within_ || seconds < *repaint_within_) repaint_within_ = seconds;
}

}  // namespace brindlepot::app
