/*
 * Draws windows, scroll areas and pointer areas through the toolkit while appending what was drawn
 * to `widgets_`. begin_frame empties the record and the stacks; after that the begin and end calls
 * push and pop in pairs, and the tops of `windows_` and `disabled_` give a new record its window
 * and enabled flag. Ids noted in `focusable_` last one frame longer, to steer Tab. Animations and
 * fitted heights also outlive the frame, so they settle over several.
 */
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

// The names stand in the order of WidgetKind's enumerators: RadioButton has the value 14 and takes
// the fifteenth name. A new kind needs its name at the matching position.
std::string_view widget_kind_name(WidgetKind kind) {
  static constexpr std::array<std::string_view, 15> kNames{
      "button",      "label",     "checkbox", "text_field", "combo",        "selectable", "collapsing", "window",
      "drag_source", "drop_target", "progress_bar", "hyperlink", "image", "area",         "radio_button"};
  return core::name_in(kNames, kind, "unknown");
}

// Call it after the toolkit's new frame, which turns a Tab press into the move request read here,
// and before the first widget. `animations_` and `refused_fields_` are kept, as they span frames.
void Ui::begin_frame() {
  widgets_.clear();
  windows_.clear();
  window_ends_.clear();
  disabled_.clear();
  columns_.clear();
  frames_.clear();
  scroll_areas_.clear();
  repaint_after_.reset();
  field_submitted_ = false;
  // Swapped before clearing, or last frame's ids would be lost.
  focusable_last_frame_.swap(focusable_);
  focusable_.clear();

  ImGuiContext& g = *GImGui;
  // Tab from a focused widget that is not being edited: the toolkit would start over at the first
  // stop; it goes on to the next one instead (or the first after the last). A focus left on a
  // widget that is gone still starts over.
  const bool tabbing = g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0;
  // Direction 0 is a forward Tab with no field being edited; a direction already set, such as -1
  // for Shift+Tab, stays.
  if (tabbing && g.NavTabbingDir == 0 && g.NavId != 0 &&
      std::ranges::find(focusable_last_frame_, g.NavId) != focusable_last_frame_.end()) {
    g.NavTabbingDir = +1;
  }
  // A widget reached by Tab shows the focus ring, which Enter and Space then act on; the toolkit
  // shows it only for fields.
  if (g.NavJustMovedToId != 0) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  }
}

double Ui::time() const { return ImGui::GetTime(); }

// Reads the toolkit's last item, so it must run before another item is added.
void Ui::note_focusable() {
  focusable_.push_back(GImGui->LastItemData.ID);
}

// Notes the widget as a Tab stop even when it returns false, so it has to run for each focusable
// widget on each frame.
bool Ui::keyboard_activated() {
  note_focusable();
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  // With nothing focused NavId is 0, which an item without an id would otherwise match. Enter also
  // needs a visible focus ring and an enabled widget.
  if (id == 0 || g.NavId != id || g.NavDisableHighlight || (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0) {
    return false;
  }
  return enter_pressed();
}

// Takes the rectangle of the toolkit's last item, so it belongs directly after the widget's own
// call.
void Ui::record(WidgetKind kind, std::string_view label, std::string value) {
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({kind, text(label), enabled, std::move(value), last_item_rect(),
                      windows_.empty() ? std::string() : windows_.back()});
}

// The outer state is folded in, as the toolkit does: begin_disabled(false) inside
// begin_disabled(true) still records widgets as disabled.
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

// Pushes to both window stacks on each path, so end_window must follow even when this returns
// false. A modal that did not open leaves no record.
bool Ui::begin_window(std::string_view title, const WindowOptions& options) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_None;
  if (!options.collapsible) flags |= ImGuiWindowFlags_NoCollapse;
  if (options.fit_content) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  if (!options.resizable) flags |= ImGuiWindowFlags_NoResize;
  if (options.backdrop) {
    flags |= ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
             ImGuiWindowFlags_NoBringToFrontOnFocus;
  }
  // The toolkit takes the identity from "###" onwards, so the title can change while the window
  // stays the same one.
  const std::string name = options.id.empty() ? text(title) : text(title) + "###" + text(options.id);
  bool open = false;
  if (options.modal) {
    if (!ImGui::IsPopupOpen(name.c_str())) ImGui::OpenPopup(name.c_str());
    // Unlike ImGui::Begin, ImGui::EndPopup follows only when the pop-up was begun.
    open = ImGui::BeginPopupModal(name.c_str(), options.open, flags);
    window_ends_.push_back(open ? WindowEnd::Modal : WindowEnd::Nothing);
    windows_.push_back(text(title));
    if (!open) return false;
  } else {
    // ImGui::End must follow ImGui::Begin whatever it returns.
    open = ImGui::Begin(name.c_str(), options.open, flags);
    window_ends_.push_back(WindowEnd::Window);
    windows_.push_back(text(title));
  }
  // Escape dismisses the window with the keyboard focus, unless it ends the editing of a field.
  if ((options.open != nullptr || options.dismissed != nullptr) &&
      ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
      key_pressed(ImGuiKey_Escape)) {
    if (options.open != nullptr) {
      *options.open = false;
    } else {
      *options.dismissed = true;
    }
  }
  // Pushed directly because record() would take the last item's rectangle instead of the whole
  // window's.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Window, text(title), enabled, open ? "open" : "collapsed",
                      {{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}}, text(title)});
  return open;
}

void Ui::end_window() {
  const WindowEnd end = window_ends_.empty() ? WindowEnd::Window : window_ends_.back();
  if (!window_ends_.empty()) window_ends_.pop_back();
  if (end == WindowEnd::Window) ImGui::End();
  if (end == WindowEnd::Modal) ImGui::EndPopup();
  if (!windows_.empty()) windows_.pop_back();
}

// The id depends on the toolkit's current window and id stack, so call it where the modal was
// begun. Pop-ups opened above the modal close with it, and focus returns to the window beneath. A
// title that is not open changes nothing.
void Ui::close_modal(std::string_view title) {
  const ImGuiID id = ImGui::GetID(text(title).c_str());
  const ImGuiContext& g = *GImGui;
  for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
    if (g.OpenPopupStack[level].PopupId != id) continue;
    ImGui::ClosePopupToLevel(level, true);
    return;
  }
}

void Ui::begin_scroll_area(std::string_view id, Point size) {
  // Tab reaches the widgets inside from the window around it.
  ImGui::BeginChild(text(id).c_str(), {size.x, size.y}, false, ImGuiWindowFlags_NavFlattened);
  // An empty entry marks an unfitted area, so end_scroll_area can pop one for either kind.
  scroll_areas_.emplace_back();
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 extent = ImGui::GetWindowSize();
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Area, text(id), enabled, {}, {{pos.x, pos.y}, {pos.x + extent.x, pos.y + extent.y}},
                      windows_.empty() ? std::string() : windows_.back()});
}

// With a maximum of 300 and contents 120 high, the first frame uses 300 and the next 120; contents
// of 400 are held at 300 and scroll.
void Ui::begin_fitted_scroll_area(std::string_view id, float width, float max_height) {
  const ImGuiID key = ImGui::GetID((text(id) + "#content-height").c_str());
  const float height = std::min(ImGui::GetStateStorage()->GetFloat(key, max_height), max_height);
  // At least 1, since the toolkit reads 0 as the available extent.
  begin_scroll_area(id, {width, std::max(height, 1.0f)});
  scroll_areas_.back() = FittedArea{key};
}

// The height is measured while the child is current, but stored after EndChild, when the storage
// is again that of the window begin_fitted_scroll_area read from.
void Ui::end_scroll_area() {
  const std::optional<FittedArea> fitted = scroll_areas_.empty() ? std::nullopt : scroll_areas_.back();
  if (!scroll_areas_.empty()) scroll_areas_.pop_back();
  // The contents end where the cursor stands, less the spacing after their last item.
  const float content_height = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
  ImGui::EndChild();
  if (fitted) ImGui::GetStateStorage()->SetFloat(fitted->storage_key, content_height);
}

Interaction Ui::interact(std::string_view id, Rect rect, bool clickable) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const std::string key(id);
  const ImGuiID item = window->GetID(key.c_str());
  const ImRect bounds({rect.min.x, rect.min.y}, {rect.max.x, rect.max.y});
  Interaction result;
  // ItemAdd returns false for an area clipped out of view, which then gets neither hover nor
  // pointer click.
  if (ImGui::ItemAdd(bounds, item, nullptr, clickable ? ImGuiItemFlags_Inputable : ImGuiItemFlags_None)) {
    if (clickable) {
      bool held = false;
      result.clicked = ImGui::ButtonBehavior(bounds, item, &result.hovered, &held);
    } else {
      result.hovered = ImGui::IsItemHovered();
    }
  }
  if (clickable) {
    // The keyboard focus shows on the area as it does on a button.
    ImGui::RenderNavHighlight(bounds, item);
    // keyboard_activated stands first so that a pointer click cannot short-circuit it and leave
    // the area out of the Tab stops.
    result.clicked = keyboard_activated() || result.clicked;
  }
  record(WidgetKind::Area, id, result.hovered ? "hovered" : "");
  return result;
}

// Adds no toolkit item, so last_item_hovered and its like still refer to the widget before it.
void Ui::record_area(std::string_view id, Rect rect) {
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back(
      {WidgetKind::Area, text(id), enabled, {}, rect, windows_.empty() ? std::string() : windows_.back()});
}

bool Ui::last_item_hovered() const { return ImGui::IsItemHovered(); }

bool Ui::last_item_clicked() const { return ImGui::IsItemClicked(ImGuiMouseButton_Left); }

void Ui::tooltip_on_hover(std::string_view value) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  // The tooltip is no begin_window window, so its name is pushed just for this record.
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

// The first call for an id returns the target at once. Ids are plain keys here, unaffected by
// push_id. A new duration counts only when the target changes too.
float Ui::animate(std::string_view id, float target, float duration_s) {
  const double now = time();
  auto found = animations_.find(id);
  if (found == animations_.end()) {
    animations_.emplace(std::string(id), Animation{target, target, now, duration_s});
    return target;
  }
  Animation& animation = found->second;
  const auto value_at = [&animation](double at) {
    // A duration of zero jumps to the target and avoids the division below.
    if (animation.duration <= 0) return animation.to;
    const double progress = std::clamp((at - animation.started) / animation.duration, 0.0, 1.0);
    return static_cast<float>(animation.from + (animation.to - animation.from) * progress);
  };
  // Starts from the value reached so far, so nothing jumps: 0 to 1 over 0.2 s, turned back after
  // 0.05 s, sets out from 0.25.
  if (target != animation.to) animation = {value_at(now), target, now, duration_s};
  return value_at(now);
}

// The earliest request wins: 0.5, 0.1 and 2 leave 0.1.
void Ui::request_repaint_after(double seconds) {
  repaint_after_ = repaint_after_ ? std::min(*repaint_after_, seconds) : seconds;
}

}  // namespace brindlepot::app
