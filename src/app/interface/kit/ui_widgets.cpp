#include "app/interface/kit/ui.h"

// The widgets: buttons, fields, choosers, links, progress, images, drag and drop, and styled text.

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/text_wrap.h"
#include "app/interface/kit/ui_detail.h"

namespace brindlepot::app {

using namespace ui_detail;

namespace {

// What the toolkit puts in place of a character it cannot hold.
constexpr std::string_view kLostCharacter = "\xEF\xBF\xBD";
constexpr ImGuiInputTextFlags kFieldFlags = ImGuiInputTextFlags_CallbackCharFilter;

struct FieldEdit {
  std::string* value = nullptr;
  bool refused = false;
};

// Refuses a typed or pasted character that reached the field as U+FFFD, and grows the edited
// string as the toolkit asks (as imgui_stdlib does for its own fields).
int edit_field(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<FieldEdit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    if (data->EventChar != IM_UNICODE_CODEPOINT_INVALID) return 0;
    edit->refused = true;
    return 1;
  }
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    edit->value->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = edit->value->data();
  }
  return 0;
}

std::size_t lost_characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(kLostCharacter); at != std::string_view::npos;
       at = text.find(kLostCharacter, at + kLostCharacter.size())) {
    ++count;
  }
  return count;
}

}  // namespace

bool Ui::button(std::string_view label) {
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 9.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_Border, straight(palette::kBodyText));
  bool clicked = false;
  {
    TabStop stop;
    clicked = ImGui::Button(text(label).c_str());
  }
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  clicked = keyboard_activated() || clicked;
  record(WidgetKind::Button, label);
  return clicked;
}

void Ui::label(std::string_view value) {
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  record(WidgetKind::Label, value);
}

bool Ui::checkbox(std::string_view label, bool& value) {
  // The toolkit's check box with its label wrapped (at spaces) to the region, where the toolkit's
  // own keeps a long label on one line past the region's edge.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string_view shown = label.substr(0, label.find("##"));
  const float square = ImGui::GetFrameHeight();
  const float text_left = square + style.ItemInnerSpacing.x;
  const ImFont* font = ImGui::GetFont();
  const float pixels = ImGui::GetFontSize();
  const std::string wrapped =
      wrap_at_spaces(shown, std::max(available_width() - text_left, 1.0f), [font, pixels](std::string_view piece) {
        return font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, piece.data(), piece.data() + piece.size()).x;
      });
  const ImVec2 text = ImGui::CalcTextSize(wrapped.c_str(), wrapped.c_str() + wrapped.size());
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect total({pos.x, pos.y}, {pos.x + (shown.empty() ? square : text_left + text.x),
                                      pos.y + std::max(square, text.y + style.FramePadding.y * 2)});
  const ImGuiID id = window->GetID(label.data(), label.data() + label.size());
  ImGui::ItemSize(total, style.FramePadding.y);
  bool changed = false;
  if (ImGui::ItemAdd(total, id, nullptr, ImGuiItemFlags_Inputable)) {
    bool hovered = false;
    bool held = false;
    if (ImGui::ButtonBehavior(total, id, &hovered, &held)) {
      value = !value;
      changed = true;
      ImGui::MarkItemEdited(id);
    }
    const ImRect check({pos.x, pos.y}, {pos.x + square, pos.y + square});
    ImGui::RenderNavHighlight(total, id);
    const ImGuiCol fill = held && hovered ? ImGuiCol_FrameBgActive
                          : hovered       ? ImGuiCol_FrameBgHovered
                                          : ImGuiCol_FrameBg;
    ImGui::RenderFrame(check.Min, check.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
    if (value) {
      const float pad = std::max(1.0f, std::floor(square / 6.0f));
      ImGui::RenderCheckMark(window->DrawList, {check.Min.x + pad, check.Min.y + pad},
                             ImGui::GetColorU32(ImGuiCol_CheckMark), square - pad * 2.0f);
    }
    if (!shown.empty()) {
      ImGui::RenderText({pos.x + text_left, pos.y + style.FramePadding.y}, wrapped.c_str(),
                        wrapped.c_str() + wrapped.size(), false);
    }
  }
  note_focusable();
  record(WidgetKind::Checkbox, label, value ? "true" : "false");
  return changed;
}

bool Ui::keep_typed_text(std::string_view id, const std::string& before, std::string& value, bool changed,
                         bool refused) {
  // A character already in the text when the field was taken up reaches the toolkit's own copy
  // as U+FFFD too; an edit that would write that back is not applied.
  if (changed && lost_characters(value) > lost_characters(before)) {
    value = before;
    changed = false;
    refused = true;
  }
  // A field taken up afresh starts without an old refusal; within one use it stays said.
  if (ImGui::IsItemActivated()) {
    if (auto found = refused_fields_.find(id); found != refused_fields_.end()) refused_fields_.erase(found);
  }
  if (refused) refused_fields_.insert(std::string(id));
  return changed;
}

bool Ui::text_field(std::string_view id, std::string& value) {
  const std::string before = value;
  FieldEdit edit{.value = &value};
  bool changed = ImGui::InputText(text(id).c_str(), &value, kFieldFlags, edit_field, &edit);
  changed = keep_typed_text(id, before, value, changed, edit.refused);
  note_focusable();
  record(WidgetKind::TextField, id, value);
  return changed;
}

bool Ui::text_box(std::string_view id, std::string& value, std::string_view hint, float width, int rows) {
  const std::string label = "##" + text(id);
  const std::string shown_hint = text(hint);
  const std::string before = value;
  FieldEdit edit{.value = &value};
  bool changed = false;
  if (rows <= 1) {
    ImGui::SetNextItemWidth(width);
    changed = ImGui::InputTextWithHint(label.c_str(), shown_hint.c_str(), &value, kFieldFlags, edit_field, &edit);
    field_submitted_ = ImGui::IsItemDeactivated() && enter_pressed();
  } else {
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(rows) + ImGui::GetStyle().FramePadding.y * 2;
    changed = ImGui::InputTextEx(label.c_str(), shown_hint.c_str(), value.data(), static_cast<int>(value.capacity()) + 1,
                                 {width, height},
                                 static_cast<ImGuiInputTextFlags>(ImGuiInputTextFlags_Multiline) |
                                     ImGuiInputTextFlags_CallbackResize | kFieldFlags,
                                 edit_field, &edit);
  }
  changed = keep_typed_text(id, before, value, changed, edit.refused);
  note_focusable();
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
  bool clicked = false;
  {
    TabStop stop;
    clicked = ImGui::Selectable(text(label).c_str(), selected);
  }
  clicked = keyboard_activated() || clicked;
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
  bool open = false;
  {
    TabStop stop;
    open = ImGui::CollapsingHeader(text(label).c_str());
  }
  note_focusable();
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
  ImGui::PushStyleColor(ImGuiCol_Text, straight(palette::kAccent));
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  ImGui::PopStyleColor();
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  record(WidgetKind::Hyperlink, value);
  return clicked;
}

bool Ui::radio_button(std::string_view label, bool active) {
  bool clicked = false;
  {
    TabStop stop;
    clicked = ImGui::RadioButton(text(label).c_str(), active);
  }
  clicked = keyboard_activated() || clicked;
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

void Ui::styled_text(std::string_view value, const TextStyle& style) {
  StyledText styled(fonts_, style);
  std::string wrapped;
  if (style.wrap) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // No wrap position set wraps at the end of the region, as the toolkit's own wrapped text does.
    const float wrap_at = std::max(window->DC.TextWrapPos, 0.0f);
    const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_at);
    const ImFont* font = ImGui::GetFont();
    const float pixels = ImGui::GetFontSize();
    wrapped = wrap_at_spaces(value, width, [font, pixels](std::string_view piece) {
      return font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, piece.data(), piece.data() + piece.size()).x;
    });
  }
  const std::string_view shown = style.wrap ? std::string_view(wrapped) : value;
  ImGui::PushTextWrapPos(-1.0f);
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
  record(WidgetKind::Label, value);
}

void Ui::text_at(std::string_view value, Point at, const TextStyle& style) {
  ImFont* font =
      fonts_ != nullptr ? fonts_->font(style.family, style.size, style.strong) : ImGui::GetIO().Fonts->Fonts[0];
  const float pixels = fonts_ != nullptr ? font->FontSize : style.size;
  ImGui::GetWindowDrawList()->AddText(font, pixels, {at.x, at.y}, toolkit_colour(opaque(style.colour)), value.data(),
                                      value.data() + value.size());
  const Point size = text_size(value, style.size, style.strong);
  const bool enabled = disabled_.empty() || !disabled_.back();
  widgets_.push_back({WidgetKind::Label, std::string(value), enabled, {}, {at, {at.x + size.x, at.y + size.y}},
                      windows_.empty() ? std::string() : windows_.back()});
}

Point Ui::text_size(std::string_view value, float size, bool strong) const {
  return text_size(value, TextStyle(size, {}, false, FontFamily::Proportional, strong));
}

Point Ui::text_size(std::string_view value, const TextStyle& style) const {
  ImFont* font =
      fonts_ != nullptr ? fonts_->font(style.family, style.size, style.strong) : ImGui::GetIO().Fonts->Fonts[0];
  const float pixels = fonts_ != nullptr ? font->FontSize : style.size;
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
  bool clicked = false;
  {
    TabStop stop;
    clicked = ImGui::Button(std::string(label).c_str(), {size.x, size.y});
  }
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(4);
  clicked = keyboard_activated() || clicked;
  record(WidgetKind::Button, label, hex_text(style.fill));
  return clicked;
}

Point Ui::button_size(std::string_view label, const ButtonStyle& style) const {
  // The toolkit shows nothing of a label from "##" on.
  const Point natural = text_size(label.substr(0, label.find("##")), style.text.size, style.text.strong);
  // Rounded up as the toolkit rounds a label's width.
  const float width = std::floor(natural.x + 0.95f);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  return {std::max(style.min_size.x, width + padding.x * 2), std::max(style.min_size.y, natural.y + padding.y * 2)};
}

}  // namespace brindlepot::app
