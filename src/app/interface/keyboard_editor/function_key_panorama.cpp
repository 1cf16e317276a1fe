#include "app/interface/keyboard_editor/function_key_panorama.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "app/interface/keyboard_editor/action_palette.h"
#include "app/interface/keyboard_editor/action_table.h"
#include "app/interface/keyboard_editor/keyboard_editor.h"
#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr std::size_t kSlots = core::KeyboardProfile::kSlotCount;

Rect moved(Rect rect, float dx, float dy) {
  return {{rect.min.x + dx, rect.min.y + dy}, {rect.max.x + dx, rect.max.y + dy}};
}

Rect grown(Rect rect, float by) {
  return {{rect.min.x - by, rect.min.y - by}, {rect.max.x + by, rect.max.y + by}};
}

Point centre(Rect rect) {
  return {(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2};
}

// One decorative row: its shade and key weights, 15 units in all.
struct DecorativeRow {
  int shade;
  std::array<float, 14> weights;
  std::size_t count;
};

constexpr std::array<DecorativeRow, 3> kDecorativeRows = {{
    {0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, 14},
    {1, {1.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5f}, 14},
    {2, {1.75f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25f}, 13},
}};

}  // namespace

float panorama_width(float available) {
  return std::max(available, kPanoramaMinWidth);
}

Rect slot_key_rect(Point origin, float width, std::size_t slot) {
  const float key = (width - 151) / 12;
  const float x = origin.x + 60 + static_cast<float>(slot) * (key + 5) + 12 * static_cast<float>(slot / 4);
  return {{x, origin.y + 16}, {x + key, origin.y + 16 + 46}};
}

std::vector<PlainKey> plain_keys(Point origin, float width) {
  std::vector<PlainKey> keys;
  keys.push_back({{{origin.x + 12, origin.y + 16}, {origin.x + 44, origin.y + 62}}, 0});
  const float unit = (width - 20) / 15;
  for (std::size_t r = 0; r < kDecorativeRows.size(); ++r) {
    const DecorativeRow& row = kDecorativeRows[r];
    const float top = origin.y + 82 + 37 * static_cast<float>(r);
    float x = origin.x + 12;
    for (std::size_t k = 0; k < row.count; ++k) {
      const float weight = row.weights[k];
      keys.push_back({{{x, top}, {x + weight * unit - 4, top + 30}}, row.shade});
      x += weight * unit;
    }
  }
  return keys;
}

bool slot_in_conflict(const core::KeyboardProfile& profile, std::size_t slot) {
  if (slot >= kSlots || !profile.slots[slot].action) return false;
  for (std::size_t other = 0; other < kSlots; ++other) {
    if (other != slot && profile.slots[other].action && profile.slots[other].trigger == profile.slots[slot].trigger) {
      return true;
    }
  }
  return false;
}

Rgb slot_state_colour(const SlotLook& look) {
  if (look.conflict) return kEditorAmber;
  if (look.being_learned) return kEditorBlue;
  return kEditorMint;
}

float slot_intensity(const SlotLook& look) {
  if (!look.being_learned) return 1;
  return static_cast<float>((std::sin(4 * look.time_s) * 0.5 + 0.5) * 0.55 + 0.45);
}

std::vector<Shape> paint_key_cap(Rect key, int shade) {
  static constexpr std::array<Rgb, 3> kShades = {{{31, 44, 56}, {28, 40, 51}, {26, 37, 48}}};
  const Rgb fill = kShades[static_cast<std::size_t>(std::clamp(shade, 0, 2))];
  return {
      RoundedRect{moved(key, 0, 3), 5, opaque({12, 22, 32}), 0, {}},
      RoundedRect{key, 5, opaque(fill), 0, {}},
      Polyline{{{key.min.x + 5, key.min.y + 1}, {key.max.x - 5, key.min.y + 1}}, 1, premultiplied({112, 138, 151}, 24)},
  };
}

std::vector<Shape> paint_panorama_backdrop(Point origin, float width) {
  const Rect panel{origin, {origin.x + width, origin.y + kPanoramaHeight}};
  std::vector<Shape> shapes = {
      RoundedRect{moved(panel, 0, 3), 11, opaque({7, 14, 22}), 0, {}},
      RoundedRect{panel, 11, opaque({23, 34, 45}), 1, opaque({56, 72, 84})},
  };
  for (const PlainKey& key : plain_keys(origin, width)) {
    const std::vector<Shape> cap = paint_key_cap(key.rect, key.shade);
    shapes.insert(shapes.end(), cap.begin(), cap.end());
  }
  return shapes;
}

Painting paint_slot_key(Rect key, const SlotLook& look) {
  const Rgb state = slot_state_colour(look);
  const float e = slot_intensity(look);
  Rgb face{38, 56, 70};
  if (look.drop_highlight) {
    face = {44, 78, 86};
  } else if (look.hovered) {
    face = {45, 65, 80};
  }
  Painting painting;
  std::vector<Shape>& shapes = painting.shapes;
  shapes.push_back(RoundedRect{moved(key, 0, 3), 6, opaque({6, 14, 23}), 0, {}});
  shapes.push_back(RoundedRect{key, 6, opaque(face), 1, opaque({72, 91, 104})});
  if (look.action || look.drop_highlight || look.being_learned) {
    shapes.push_back(RoundedRect{grown(key, 3), 8, {}, 1, with_alpha(state, 12 * e)});
    shapes.push_back(RoundedRect{grown(key, 2), 8, {}, 1, with_alpha(state, 24 * e)});
    shapes.push_back(RoundedRect{grown(key, 1), 8, {}, 1, with_alpha(state, 46 * e)});
    shapes.push_back(RoundedRect{key, 7, {}, 1.3f, with_alpha(state, 255 * e)});
  }
  if (look.learned) shapes.push_back(FilledCircle{{key.max.x - 6, key.min.y + 6}, 2.2f, opaque(kEditorBlue)});
  const Point middle = centre(key);
  if (look.selected) {
    shapes.push_back(Polyline{{{middle.x - 5, key.max.y + 6}, {middle.x + 5, key.max.y + 6}}, 2, opaque(kEditorBlue)});
  }
  const std::string number = fmt::format("F{}", look.slot + 1);
  if (!look.action) {
    painting.texts.push_back({number, 13, {222, 232, 238}, middle, TextPlacement::Centre});
  } else {
    painting.texts.push_back({number, 10.5f, {158, 178, 190}, {middle.x, key.min.y + 5}, TextPlacement::TopCentre});
    Rgb glyph = *look.action == core::KeyboardAction::Dictate ? kDictateOrange : state;
    // Text is drawn opaque: a dragged key's glyph is dimmed towards the dark face instead.
    if (look.dragged) glyph = dimmed(glyph, 0.35f);
    painting.texts.push_back(
        {glyph_text(action_glyph(*look.action)), 18, glyph, {middle.x, key.max.y - 6}, TextPlacement::BottomCentre});
  }
  return painting;
}

void function_key_panorama(Ui& ui, KeyboardEditor& editor) {
  const float width = panorama_width(ImGui::GetContentRegionAvail().x);
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const Point origin{cursor.x, cursor.y};
  ui.paint(paint_panorama_backdrop(origin, width));

  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    const Rect key = slot_key_rect(origin, width, slot);
    const core::KeySlot& slot_value = editor.working.slots[slot];
    const Interaction response = ui.interact(fmt::format("function-key-{}", slot), key, true);
    const bool pointer_over = ImGui::IsMouseHoveringRect({key.min.x, key.min.y}, {key.max.x, key.max.y});
    SlotLook look;
    look.slot = slot;
    look.action = slot_value.action;
    look.conflict = slot_in_conflict(editor.working, slot);
    look.being_learned = editor.learning == slot;
    look.hovered = response.hovered;
    look.selected = editor.selected == slot;
    look.learned = is_learned(editor.working, slot);
    look.time_s = ui.time();

    if (slot_value.action && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
      const auto index = static_cast<std::uint8_t>(slot);
      ImGui::SetDragDropPayload(kKeySlotPayload, &index, sizeof index);
      ImGui::EndDragDropSource();
      look.dragged = true;
      paint_action_drag_preview(ui, *slot_value.action, 120);
    } else if (slot_value.action && payload == nullptr) {
      // ImGui 1.86 has no grab cursor; the hand stands for it.
      ui.hand_cursor_on_hover();
    }
    if (pointer_over && payload != nullptr) {
      if (payload->IsDataType(kActionPayload)) {
        look.drop_highlight = true;
      } else if (payload->IsDataType(kKeySlotPayload)) {
        std::uint8_t from = 0;
        std::memcpy(&from, payload->Data, sizeof from);
        look.drop_highlight = from != slot;
      }
    }
    // The release that ends a drag is no click.
    if (response.clicked && ImGui::GetDragDropPayload() == nullptr) editor.select(slot);
    if (ImGui::BeginDragDropTarget()) {
      if (const ImGuiPayload* dropped = ImGui::AcceptDragDropPayload(kKeySlotPayload)) {
        std::uint8_t from = 0;
        std::memcpy(&from, dropped->Data, sizeof from);
        editor.move_action(from, slot);
      } else if (const ImGuiPayload* action = ImGui::AcceptDragDropPayload(kActionPayload)) {
        std::uint8_t index = 0;
        std::memcpy(&index, action->Data, sizeof index);
        if (index < kActionCount) editor.set_action(slot, action_at(index));
      }
      ImGui::EndDragDropTarget();
    }
    if (payload == nullptr) {
      std::string tooltip =
          fmt::format("F{} · listens for: {}\n{}", slot + 1, core::key_label(slot_value.trigger),
                      slot_value.action ? action_name(slot_value.action) : "Normal key — drop an action here");
      if (slot_value.action) tooltip += "\nDrag to another key to move or swap it";
      ui.tooltip_on_hover(tooltip);
    }
    draw_painting(ui, paint_slot_key(key, look));
  }
  // Claimed after the keys: an item over them submitted first would take their hover.
  ImGui::SetCursorScreenPos(cursor);
  ui.allocate("function-key-panorama", {width, kPanoramaHeight});
  if (editor.learning) ui.request_repaint_after(0.033);
}

}  // namespace brindlepot::app
