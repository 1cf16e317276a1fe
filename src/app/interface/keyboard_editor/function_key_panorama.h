#pragma once

// The function-key panorama: a keyboard drawing whose top row holds the twelve shortcut slots.
// Keys take actions dragged from the palette, move or swap them when dragged onto each other,
// and select a slot when clicked.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/interface/keyboard_editor/editor_painting.h"
#include "app/interface/kit/paint.h"
#include "core/input/keyboard_action.h"
#include "core/input/keyboard_profile.h"

namespace brindlepot::app {

class Ui;
struct KeyboardEditor;

inline constexpr float kPanoramaMinWidth = 540;
inline constexpr float kPanoramaHeight = 202;
// Drag-and-drop payload types: a slot index, an action.
inline constexpr const char* kKeySlotPayload = "KEY_SLOT";
inline constexpr const char* kActionPayload = "ACTION";

float panorama_width(float available);
// Slot key i of a panorama `width` wide whose top-left corner is `origin`.
Rect slot_key_rect(Point origin, float width, std::size_t slot);
// The plain keys of the drawing: the one left of the slots and the three rows below, with shades.
struct PlainKey {
  Rect rect;
  int shade = 0;
};
std::vector<PlainKey> plain_keys(Point origin, float width);

// Another slot with an action listens for the same key (Unknown keys only with the same code).
bool slot_in_conflict(const core::KeyboardProfile& profile, std::size_t slot);

// How one slot key looks in this frame.
struct SlotLook {
  std::size_t slot = 0;
  std::optional<core::KeyboardAction> action;
  bool conflict = false;
  bool being_learned = false;
  bool drop_highlight = false;
  bool hovered = false;
  bool dragged = false;
  bool selected = false;
  bool learned = false;
  double time_s = 0;  // the interface clock, for the pulse of the slot being learned
};
Rgb slot_state_colour(const SlotLook& look);
float slot_intensity(const SlotLook& look);
Painting paint_slot_key(Rect key, const SlotLook& look);

// A plain, non-interactive key of the drawing; shade 0 to 2.
std::vector<Shape> paint_key_cap(Rect key, int shade);
// Panel, plain key and the three decorative rows.
std::vector<Shape> paint_panorama_backdrop(Point origin, float width);

// Draws the panorama at the cursor and handles the keys' clicks, drags and drops.
void function_key_panorama(Ui& ui, KeyboardEditor& editor);

}  // namespace brindlepot::app
