#include "app/interface/kit/ui.h"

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
#include "core/base/named_choice.h"

namespace brindlepot::app {

using namespace ui_detail;

std::string_view widget_kind_name(WidgetKind kind) {
  static constexpr std::array<std::string_view, 15> kNames{
      "button",      "label",     "checkbox", "text_field", "combo",        "selectable", "collapsing", "window",
      "drag_source", "drop_target", "progress_bar", "hyperlink", "image", "area",         "radio_button"};
  return core::name_in(kNames, kind, "unknown");
}

void Ui::begin_frame() {
  widgets_.clear();
  windows_.clear();
  disabled_.clear();
  columns_.clear();
  frames_.clear();
  repaint_after_.reset();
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

bool Ui::begin_window(std::string_view title) { return begin_window(title, WindowOptions{}); }

bool Ui::begin_window(std::string_view title, const WindowOptions& options) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_None;
  if (!options.collapsible) flags |= ImGuiWindowFlags_NoCollapse;
  if (options.fit_content) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  if (!options.resizable) flags |= ImGuiWindowFlags_NoResize;
  if (options.backdrop) {
    flags |= ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
             ImGuiWindowFlags_NoBringToFrontOnFocus;
  }
  const std::string name = options.id.empty() ? text(title) : text(title) + "###" + text(options.id);
  // ImGui::End must follow ImGui::Begin whatever it returns.
  const bool open = ImGui::Begin(name.c_str(), options.open, flags);
  windows_.push_back(text(title));
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Window, text(title), enabled, open ? "open" : "collapsed",
                      {{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}}, text(title)});
  return open;
}

void Ui::end_window() {
  ImGui::End();
  if (!windows_.empty()) windows_.pop_back();
}

void Ui::begin_scroll_area(std::string_view id, Point size) {
  ImGui::BeginChild(text(id).c_str(), {size.x, size.y});
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 extent = ImGui::GetWindowSize();
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Area, text(id), enabled, {}, {{pos.x, pos.y}, {pos.x + extent.x, pos.y + extent.y}},
                      windows_.empty() ? std::string() : windows_.back()});
}

void Ui::end_scroll_area() { ImGui::EndChild(); }

Interaction Ui::interact(std::string_view id, Rect rect, bool clickable) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const std::string key(id);
  const ImGuiID item = window->GetID(key.c_str());
  const ImRect bounds({rect.min.x, rect.min.y}, {rect.max.x, rect.max.y});
  Interaction result;
  if (ImGui::ItemAdd(bounds, item)) {
    if (clickable) {
      bool held = false;
      result.clicked = ImGui::ButtonBehavior(bounds, item, &result.hovered, &held);
    } else {
      result.hovered = ImGui::IsItemHovered();
    }
  }
  record(WidgetKind::Area, id, result.hovered ? "hovered" : "");
  return result;
}

bool Ui::last_item_hovered() const { return ImGui::IsItemHovered(); }

bool Ui::last_item_clicked() const { return ImGui::IsItemClicked(ImGuiMouseButton_Left); }

void Ui::tooltip_on_hover(std::string_view value) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  windows_.emplace_back("tooltip");
  record(WidgetKind::Label, value);
  windows_.pop_back();
  ImGui::EndTooltip();
}

void Ui::hand_cursor_on_hover() {
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void Ui::push_id(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }

void Ui::pop_id() { ImGui::PopID(); }

float Ui::animate(std::string_view id, float target, float duration_s) {
  const double now = time();
  auto found = animations_.find(id);
  if (found == animations_.end()) {
    animations_.emplace(std::string(id), Animation{target, target, now, duration_s});
    return target;
  }
  Animation& animation = found->second;
  const auto value_at = [&animation](double at) {
    if (animation.duration <= 0) return animation.to;
    const double progress = std::clamp((at - animation.started) / animation.duration, 0.0, 1.0);
    return static_cast<float>(animation.from + (animation.to - animation.from) * progress);
  };
  if (target != animation.to) animation = {value_at(now), target, now, duration_s};
  return value_at(now);
}

void Ui::request_repaint_after(double seconds) {
  repaint_after_ = repaint_after_ ? std::min(*repaint_after_, seconds) : seconds;
}

}  // namespace brindlepot::app
