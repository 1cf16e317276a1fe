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
#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kChipFill{28, 46, 61};
constexpr Rgb kChipFillActive{36, 58, 76};

// Every chip colour is scaled by the opacity and carries alpha 255·opacity.
PremultipliedRgba chip_colour(Rgb colour, float opacity) {
  return with_alpha(colour, 255 * opacity);
}

}  // namespace

std::size_t palette_columns(float width) {
  const float fitting = std::floor((width + kChipGap) / 112);
  const std::size_t c = fitting > 0 ? static_cast<std::size_t>(fitting) : 0;
  return c < 3 ? 2 : std::min<std::size_t>(c, 6);
}

float chip_width(float width, std::size_t columns) {
  return (width - static_cast<float>(columns - 1) * kChipGap) / static_cast<float>(columns);
}

Rect chip_rect(Point origin, float width, std::size_t index) {
  const std::size_t columns = palette_columns(width);
  const float chip = chip_width(width, columns);
  const auto column = static_cast<float>(index % columns);
  const auto row = static_cast<float>(index / columns);
  const Point at{origin.x + column * (chip + kChipGap), origin.y + row * (kChipHeight + kChipGap)};
  return {at, {at.x + chip, at.y + kChipHeight}};
}

Painting paint_action_chip(Rect rect, core::KeyboardAction action, Rgb fill, bool selected, float opacity) {
  Rgb glyph{214, 228, 236};
  if (action == core::KeyboardAction::Dictate) {
    glyph = kDictateOrange;
  } else if (selected) {
    glyph = kEditorMint;
  }
  const float middle = (rect.min.x + rect.max.x) / 2;
  Painting painting;
  painting.shapes.push_back(RoundedRect{rect, 8, chip_colour(fill, opacity), selected ? 1.3f : 1.0f,
                                        chip_colour(selected ? kEditorMint : Rgb{52, 72, 86}, opacity)});
  // Text is drawn opaque, dimmed by the opacity over the dark chip.
  painting.texts.push_back({glyph_text(action_glyph(action)),
                            21,
                            dimmed(glyph, opacity),
                            {middle, rect.min.y + 8},
                            TextPlacement::TopCentre});
  painting.texts.push_back({std::string(action_name(action)),
                            11,
                            dimmed({158, 178, 190}, opacity),
                            {middle, rect.max.y - 6},
                            TextPlacement::BottomCentre,
                            rect.width() - 10});
  return painting;
}

void paint_action_drag_preview(Ui& ui, core::KeyboardAction action, float width) {
  // ImGui 1.86 has no grabbing cursor; the hand stands for it.
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!ImGui::IsMousePosValid()) return;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const float chip = std::min(width, 112.0f);
  const Point origin{pointer.x - chip / 2, pointer.y + 16};
  // A window of tooltip order that takes no input, so the preview stays above every window.
  ImGui::SetNextWindowPos({origin.x, origin.y});
  ImGui::SetNextWindowSize({chip, 64 + 6});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_Tooltip;
  if (ImGui::Begin("keyboard-action-drag-preview", nullptr, kFlags)) {
    const Rect rect{origin, {origin.x + chip, origin.y + 64}};
    Painting painting;
    painting.shapes.push_back(RoundedRect{
        {{rect.min.x, rect.min.y + 6}, {rect.max.x, rect.max.y + 6}}, 10, premultiplied({0, 0, 0}, 90), 0, {}});
    const Painting body = paint_action_chip(rect, action, kChipFillActive, true, 0.95f);
    painting.shapes.insert(painting.shapes.end(), body.shapes.begin(), body.shapes.end());
    painting.texts = body.texts;
    draw_painting(ui, painting);
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

Painting drop_to_clear_painting(Rect palette, std::size_t slot) {
  const Rect around{{palette.min.x - 4, palette.min.y - 4}, {palette.max.x + 4, palette.max.y + 4}};
  Painting painting;
  painting.shapes.push_back(RoundedRect{around, 10, {}, 1.5f, opaque(kEditorAmber)});
  painting.texts.push_back({fmt::format("Drop to clear F{}", slot + 1),
                            12,
                            kEditorAmber,
                            {(palette.min.x + palette.max.x) / 2, palette.min.y - 10},
                            TextPlacement::BottomCentre});
  return painting;
}

Rect action_palette(Ui& ui, KeyboardEditor& editor) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const Point origin{cursor.x, cursor.y};
  const std::optional<core::KeyboardAction> selected_action = editor.working.slots[editor.selected].action;
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();

  for (std::size_t index = 0; index < kActionCount; ++index) {
    const core::KeyboardAction action = action_at(index);
    const Rect rect = chip_rect(origin, width, index);
    const Interaction response = ui.interact(action_name(action), rect, true);
    bool dragged = false;
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
      const auto value = static_cast<std::uint8_t>(index);
      ImGui::SetDragDropPayload(kActionPayload, &value, sizeof value);
      ImGui::EndDragDropSource();
      dragged = true;
      paint_action_drag_preview(ui, action, rect.width());
    } else if (payload == nullptr) {
      ui.hand_cursor_on_hover();
    }
    draw_painting(ui, paint_action_chip(rect, action, response.hovered || dragged ? kChipFillActive : kChipFill,
                                        selected_action == action, dragged ? 0.35f : 1.0f));
    if (response.clicked && ImGui::GetDragDropPayload() == nullptr) {
      editor.working.slots[editor.selected].action = action;
      editor.working.enabled = true;
    }
  }
  // Every row, the last included, is followed by the chip gap.
  const std::size_t rows = (kActionCount + palette_columns(width) - 1) / palette_columns(width);
  const Rect palette{origin,
                     {origin.x + width, origin.y + static_cast<float>(rows) * (kChipHeight + kChipGap) - kChipGap}};
  ImGui::Dummy({width, static_cast<float>(rows) * (kChipHeight + kChipGap)});
  return palette;
}
void drop_to_clear(Ui& ui, KeyboardEditor& editor, Rect palette) {
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload == nullptr || !payload->IsDataType(kKeySlotPayload)) return;
  if (!ImGui::IsMouseHoveringRect({palette.min.x, palette.min.y}, {palette.max.x, palette.max.y}, false)) return;
  std::uint8_t slot = 0;
  std::memcpy(&slot, payload->Data, sizeof slot);
  draw_painting(ui, drop_to_clear_painting(palette, slot));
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
