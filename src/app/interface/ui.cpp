#include "app/interface/ui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include "app/interface/paint_adapter.h"
#include "core/base/hex.h"
#include "core/base/named_choice.h"

namespace brindlepot::app {
namespace {

std::string text(std::string_view view) { return std::string(view); }

Rect last_item_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {{min.x, min.y}, {max.x, max.y}};
}

ImVec4 straight(Rgb colour) { return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f}; }

ImVec4 straight(PremultipliedRgba colour) { return ImGui::ColorConvertU32ToFloat4(toolkit_colour(colour)); }

std::string hex_text(PremultipliedRgba colour) {
  const std::uint8_t channels[] = {colour.r, colour.g, colour.b, colour.a};
  return "#" + core::to_hex(channels);
}

// The font and colour of one styled widget for as long as it lives.
class StyledText {
 public:
  StyledText(const InterfaceFonts* fonts, const TextStyle& style) {
    if (fonts != nullptr) {
      ImGui::PushFont(fonts->font(style.family, style.size));
    } else {
      scaled_ = true;
      ImGui::SetWindowFontScale(style.size / ImGui::GetFont()->FontSize);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, straight(style.colour));
  }
  ~StyledText() {
    ImGui::PopStyleColor();
    if (scaled_) {
      ImGui::SetWindowFontScale(1.0f);
    } else {
      ImGui::PopFont();
    }
  }
  StyledText(const StyledText&) = delete;
  StyledText& operator=(const StyledText&) = delete;

 private:
  bool scaled_ = false;
};

// Grows the edited string as the toolkit asks, as imgui_stdlib does for its own fields.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* value = static_cast<std::string*>(data->UserData);
    value->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = value->data();
  }
  return 0;
}

}  // namespace

std::string_view widget_kind_name(WidgetKind kind) {
  static constexpr std::array<std::string_view, 15> kNames{
      "button",      "label",     "checkbox", "text_field", "combo",        "selectable", "collapsing", "window",
      "drag_source", "drop_target", "progress_bar", "hyperlink", "image", "area",         "radio_button"};
  return core::name_in(kNames, kind, "unknown");
}

struct Ui::FrameBox {
  explicit FrameBox(const FrameStyle& frame_style) : style(frame_style) {}
  FrameStyle style;
  std::string id;
  Point start;
  ImDrawListSplitter splitter;
};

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

bool Ui::text_box(std::string_view id, std::string& value, std::string_view hint, float width, int rows) {
  const std::string label = "##" + text(id);
  const std::string shown_hint = text(hint);
  bool changed = false;
  if (rows <= 1) {
    ImGui::SetNextItemWidth(width);
    changed = ImGui::InputTextWithHint(label.c_str(), shown_hint.c_str(), &value);
  } else {
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(rows) + ImGui::GetStyle().FramePadding.y * 2;
    changed = ImGui::InputTextEx(label.c_str(), shown_hint.c_str(), value.data(), static_cast<int>(value.capacity()) + 1,
                                 {width, height}, static_cast<ImGuiInputTextFlags>(ImGuiInputTextFlags_Multiline) | ImGuiInputTextFlags_CallbackResize,
                                 resize_string, &value);
  }
  record(WidgetKind::TextField, id, value);
  return changed;
}

bool Ui::combo(std::string_view label, std::size_t& selected, std::span<const std::string_view> items) {
  bool changed = false;
  const std::string preview = selected < items.size() ? text(items[selected]) : std::string();
  if (ImGui::BeginCombo(text(label).c_str(), preview.c_str())) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(text(items[i]).c_str(), i == selected)) {
        selected = i;
        changed = true;
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  record(WidgetKind::Combo, label, selected < items.size() ? text(items[selected]) : std::string());
  return changed;
}

bool Ui::selectable(std::string_view label, bool selected) {
  const bool clicked = ImGui::Selectable(text(label).c_str(), selected);
  record(WidgetKind::Selectable, label, selected ? "true" : "false");
  return clicked;
}

bool Ui::collapsing(std::string_view label) {
  // The toolkit stretches a header to the window's work area, and half the window padding past
  // it; keep it to the current column.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float work_right = window->WorkRect.Max.x;
  if (!columns_.empty()) {
    const float overhang = std::floor(window->WindowPadding.x * 0.5f);
    window->WorkRect.Max.x = std::min(work_right, columns_.back().right - overhang);
  }
  const bool open = ImGui::CollapsingHeader(text(label).c_str());
  window->WorkRect.Max.x = work_right;
  record(WidgetKind::Collapsing, label, open ? "open" : "closed");
  return open;
}

void Ui::progress_bar(std::string_view id, float fraction, std::string_view overlay) {
  ImGui::PushID(text(id).c_str());
  const std::string shown = text(overlay);
  ImGui::ProgressBar(fraction, {std::max(available_width(), 1.0f), 0}, overlay.empty() ? nullptr : shown.c_str());
  ImGui::PopID();
  record(WidgetKind::ProgressBar, overlay.empty() ? id : overlay, std::to_string(fraction));
}

void Ui::progress_bar(std::string_view id, float fraction, float height, Rgb fill) {
  ImGui::PushID(text(id).c_str());
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, straight(fill));
  ImGui::ProgressBar(fraction, {std::max(available_width(), 1.0f), height}, "");
  ImGui::PopStyleColor();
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

bool Ui::radio_button(std::string_view label, bool active) {
  const bool clicked = ImGui::RadioButton(text(label).c_str(), active);
  record(WidgetKind::RadioButton, label, active ? "true" : "false");
  return clicked;
}

bool Ui::begin_combo(std::string_view id, std::string_view preview, float width) {
  // The box's rectangle is taken before the toolkit begins the open list, which becomes the
  // current window.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetNextItemWidth(width);
  const bool open = ImGui::BeginCombo(("##" + text(id)).c_str(), text(preview).c_str());
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Combo, text(id), enabled, text(preview),
                      {{at.x, at.y}, {at.x + width, at.y + ImGui::GetFrameHeight()}},
                      windows_.empty() ? std::string() : windows_.back()});
  return open;
}

void Ui::end_combo() { ImGui::EndCombo(); }

void Ui::spinner(std::string_view id, float size) {
  const Rect area = allocate(id, {size, size});
  const Point centre{(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2};
  const float radius = size / 2 - 2;
  const auto start = static_cast<float>(std::fmod(time() * 4.0, 2 * std::numbers::pi));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.PathArcTo({centre.x, centre.y}, radius, start, start + std::numbers::pi_v<float> * 1.5f, 24);
  list.PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  request_repaint_after(1.0 / 30);
}

void Ui::grid(std::string_view id, std::span<const GridRow> rows, float min_column_width, Point spacing,
              const TextStyle& name_style) {
  float name_width = min_column_width;
  for (const GridRow& row : rows) name_width = std::max(name_width, text_size(row.name, name_style.size).x);
  ImGui::PushID(text(id).c_str());
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {spacing.x, spacing.y});
  for (const GridRow& row : rows) {
    const float left = cursor().x;
    ImGui::BeginGroup();
    styled_text(row.name, {name_style.size, name_style.colour, false, name_style.family});
    ImGui::EndGroup();
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::SetCursorScreenPos({left + name_width + spacing.x, ImGui::GetCursorScreenPos().y});
    ImGui::BeginGroup();
    ImGui::PushID(text(row.name).c_str());
    ImGui::PopStyleVar();
    row.value(*this);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {spacing.x, spacing.y});
    ImGui::PopID();
    ImGui::EndGroup();
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  ImGui::PopID();
  record(WidgetKind::Area, id);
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

void Ui::styled_text(std::string_view value, const TextStyle& style) {
  StyledText styled(fonts_, style);
  const bool unset = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0;
  const bool push = style.wrap ? unset : !unset;
  if (push) ImGui::PushTextWrapPos(style.wrap ? 0.0f : -1.0f);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  if (push) ImGui::PopTextWrapPos();
  record(WidgetKind::Label, value);
}

void Ui::text_at(std::string_view value, Point at, const TextStyle& style) {
  ImFont* font = fonts_ != nullptr ? fonts_->font(style.family, style.size) : ImGui::GetIO().Fonts->Fonts[0];
  const float pixels = fonts_ != nullptr ? font->FontSize : style.size;
  ImGui::GetWindowDrawList()->AddText(font, pixels, {at.x, at.y}, toolkit_colour(opaque(style.colour)), value.data(),
                                      value.data() + value.size());
  const Point size = text_size(value, style.size);
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Label, std::string(value), enabled, {}, {at, {at.x + size.x, at.y + size.y}},
                      windows_.empty() ? std::string() : windows_.back()});
}

Point Ui::text_size(std::string_view value, float size) const {
  ImFont* font = fonts_ != nullptr ? fonts_->font(FontFamily::Proportional, size) : ImGui::GetIO().Fonts->Fonts[0];
  const float pixels = fonts_ != nullptr ? font->FontSize : size;
  const ImVec2 measured = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, value.data(), value.data() + value.size());
  return {measured.x, measured.y};
}

bool Ui::styled_button(std::string_view label, const ButtonStyle& style) {
  StyledText styled(fonts_, style.text);
  const ImVec4 fill = straight(style.fill);
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(std::min(fill.x * 1.12f, 1.0f), std::min(fill.y * 1.12f, 1.0f),
                                                       std::min(fill.z * 1.12f, 1.0f), fill.w));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
  ImGui::PushStyleColor(ImGuiCol_Border, straight(style.stroke));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, style.radius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, style.stroke_width);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {style.align_x, 0.5f});
  const Point size = button_size(label, style);
  const bool clicked = ImGui::Button(std::string(label).c_str(), {size.x, size.y});
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(4);
  record(WidgetKind::Button, label, hex_text(style.fill));
  return clicked;
}

Point Ui::button_size(std::string_view label, const ButtonStyle& style) const {
  // The toolkit shows nothing of a label from "##" on.
  const Point natural = text_size(label.substr(0, label.find("##")), style.text.size);
  // Rounded up as the toolkit rounds a label's width.
  const float width = std::floor(natural.x + 0.95f);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  return {std::max(style.min_size.x, width + padding.x * 2), std::max(style.min_size.y, natural.y + padding.y * 2)};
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

void Ui::begin_column(float width) {
  const Point start = cursor();
  columns_.push_back({start.x + std::max(width, 0.0f), start});
  ImGui::BeginGroup();
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The wrap position is local to the window, and 0 means "the region's end": keep it off 0.
  ImGui::PushTextWrapPos(std::max(columns_.back().right - window->Pos.x + window->Scroll.x, 0.001f));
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
  frames_.push_back(std::move(box));
}

Rect Ui::end_frame_box() {
  const std::shared_ptr<FrameBox> box = frames_.back();
  frames_.pop_back();
  columns_.pop_back();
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
