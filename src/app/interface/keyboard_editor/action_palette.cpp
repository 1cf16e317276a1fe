#include "app/interface/keyboard_editor/action_palette.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/interface/keyboard_editor/action_table.h"
#include "app/interface/keyboard_editor/function_key_panorama.h"
#include "app/interface/keyboard_editor/keyboard_editor.h"
#include "app/interface/ui.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kChipFill{28, 46, 61};
constexpr Rgb kChipFillActive{36, 58, 76};

// Every chip colour is scaled by the opacity and carries alpha 255·opacity.
PremultipliedRgba chip_colour(Rgb colour, float opacity) { return with_alpha(colour, 255 * opacity); }

}  // namespace

std::size_t palette_columns(float width) {
  const float fitting = std::floor((width + kChipGap) / 112);
  const std::size_t c = fitting > 0 ? static_cast<std::size_t>(fitting) : 0;
  return c < 3 ? 2 : std::min<std::size_t>(c, 6);
}

float chip_width(float width, std::size_t columns) {
  return (width - static_cast<float>(columns - 1) * kChipGap) / static_cast<float>(columns);
}

std::vector<Shape> paint_action_chip(Rect rect, core::KeyboardAction action, Rgb fill, bool selected, float opacity) {
  Rgb glyph{214, 228, 236};
  if (action == core::KeyboardAction::Dictate) {
    glyph = kDictateOrange;
  } else if (selected) {
    glyph = kEditorMint;
  }
  const float middle = (rect.min.x + rect.max.x) / 2;
  return {
      RoundedRect{rect, 8, chip_colour(fill, opacity)},
      RoundedOutline{rect, 8, selected ? 1.3f : 1.0f, chip_colour(selected ? kEditorMint : Rgb{52, 72, 86}, opacity)},
      PaintedText{glyph_text(action_glyph(action)), 21, chip_colour(glyph, opacity), {middle, rect.min.y + 8},
                  TextPlacement::TopCentre},
      PaintedText{std::string(action_name(action)), 11, chip_colour({158, 178, 190}, opacity),
                  {middle, rect.max.y - 6}, TextPlacement::BottomCentre, rect.width() - 10},
  };
}

void paint_action_drag_preview(Ui& ui, core::KeyboardAction action, float width) {
  // ImGui 1.86 has no grabbing cursor; the hand stands for it.
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!ImGui::IsMousePosValid()) return;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const float chip = std::min(width, 112.0f);
  const Rect rect{{pointer.x - chip / 2, pointer.y + 16}, {pointer.x + chip / 2, pointer.y + 16 + 64}};
  std::vector<Shape> shapes = {
      RoundedRect{{{rect.min.x, rect.min.y + 6}, {rect.max.x, rect.max.y + 6}}, 10, premultiplied(0, 0, 0, 90)}};
  const std::vector<Shape> body = paint_action_chip(rect, action, kChipFillActive, true, 0.95f);
  shapes.insert(shapes.end(), body.begin(), body.end());
  ui.paint_foreground("keyboard-action-drag-preview", shapes);
}

std::vector<Shape> drop_to_clear_shapes(Rect palette, std::size_t slot) {
  const Rect around{{palette.min.x - 4, palette.min.y - 4}, {palette.max.x + 4, palette.max.y + 4}};
  return {
      RoundedOutline{around, 10, 1.5f, opaque(kEditorAmber)},
      PaintedText{fmt::format("Drop to clear F{}", slot + 1), 12, opaque(kEditorAmber),
                  {(palette.min.x + palette.max.x) / 2, palette.min.y - 10}, TextPlacement::BottomCentre},
  };
}

Rect action_palette(Ui& ui, KeyboardEditor& editor) {
  const float width = ImGui::GetContentRegionAvail().x;
  const std::size_t columns = palette_columns(width);
  const float chip = chip_width(width, columns);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float row_gap = std::round((kChipGap - spacing) * 32) / 32;
  const std::optional<core::KeyboardAction> selected_action = editor.working.slots[editor.selected].action;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();

  ImGui::BeginGroup();
  for (std::size_t index = 0; index < kActionCount; ++index) {
    const core::KeyboardAction action = action_at(index);
    if (index % columns != 0) ImGui::SameLine(0, kChipGap);
    const Ui::AreaResponse response = ui.sense_area(action_name(action), {chip, kChipHeight});
    bool dragged = false;
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
      const auto value = static_cast<std::uint8_t>(index);
      ImGui::SetDragDropPayload(kActionPayload, &value, sizeof value);
      ImGui::EndDragDropSource();
      dragged = true;
      paint_action_drag_preview(ui, action, chip);
    } else if (response.hovered && payload == nullptr) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    ui.paint(paint_action_chip(response.rect, action, response.hovered || dragged ? kChipFillActive : kChipFill,
                               selected_action == action, dragged ? 0.35f : 1.0f));
    if (response.clicked) {
      editor.working.slots[editor.selected].action = action;
      editor.working.enabled = true;
    }
    if (index % columns == columns - 1 || index + 1 == kActionCount) ImGui::Dummy({0, row_gap});
  }
  ImGui::EndGroup();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {{top_left.x, top_left.y}, {max.x, max.y}};
}

void drop_to_clear(Ui& ui, KeyboardEditor& editor, Rect palette) {
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload == nullptr || !payload->IsDataType(kKeySlotPayload)) return;
  if (!ImGui::IsMouseHoveringRect({palette.min.x, palette.min.y}, {palette.max.x, palette.max.y}, false)) return;
  std::uint8_t slot = 0;
  std::memcpy(&slot, payload->Data, sizeof slot);
  ui.paint(drop_to_clear_shapes(palette, slot));
  if (ImGui::BeginDragDropTargetCustom({{palette.min.x, palette.min.y}, {palette.max.x, palette.max.y}},
                                       ImGui::GetID("action-palette-drop"))) {
    if (const ImGuiPayload* dropped = ImGui::AcceptDragDropPayload(kKeySlotPayload)) {
      std::memcpy(&slot, dropped->Data, sizeof slot);
      editor.clear_action(slot);
    }
    ImGui::EndDragDropTarget();
  }
}

}  // namespace brindlepot::app
