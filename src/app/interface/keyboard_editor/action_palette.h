#pragma once

// The action palette: one chip per shortcut action, dragged onto a key or clicked to give the
// selected key that action; a key dropped back onto the palette loses its action.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/interface/keyboard_editor/editor_painting.h"
#include "app/interface/kit/paint.h"
#include "core/input/keyboard_action.h"

namespace brindlepot::app {

class Ui;
struct KeyboardEditor;

inline constexpr float kChipHeight = 68;
inline constexpr float kChipGap = 8;

std::size_t palette_columns(float width);
float chip_width(float width, std::size_t columns);

Painting paint_action_chip(Rect rect, core::KeyboardAction action, Rgb fill, bool selected, float opacity);
// Chip `index` of a palette `width` wide whose top-left corner is `origin`.
Rect chip_rect(Point origin, float width, std::size_t index);
// The dragged action under the pointer, above every window.
void paint_action_drag_preview(Ui& ui, core::KeyboardAction action, float width);
// The highlight over the palette `palette` while a key is dragged over it.
Painting drop_to_clear_painting(Rect palette, std::size_t slot);

// Draws the chips at the cursor; returns the palette's rectangle.
Rect action_palette(Ui& ui, KeyboardEditor& editor);
// A key dragged over the palette and released there loses its action.
void drop_to_clear(Ui& ui, KeyboardEditor& editor, Rect palette);

}  // namespace brindlepot::app
