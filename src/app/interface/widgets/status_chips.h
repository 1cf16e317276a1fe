#pragma once

// Small recurring widgets: the pill-shaped status chip and the icon-and-text row inside it, the
// icons of the optional extras, the emergency-key hint, the page's content column and the rows
// of the setup wizard's checklists.
#include <functional>
#include <string>
#include <string_view>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {

inline constexpr std::string_view kEmergencyKeyText = "Ctrl + Alt + Shift + Esc";
inline constexpr std::string_view kNotChosenText = "Not chosen yet";

// Where a chip wraps: the cursor stands more than a point into the line and the chip would pass
// the region's right edge.
bool chip_starts_new_row(float cursor_x, float line_left, float region_right, float icon_width, float text_width,
                         float item_spacing);

// An icon glyph and a text in a pill; returns what the pointer did to the pill.
Interaction draw_status_chip(Ui& ui, std::string_view glyph, Rgb icon_colour, std::string text);
// The glyph in `icon_colour` and the text in title colour, side by side, never wrapping.
void draw_icon_label_row(Ui& ui, std::string text, std::string_view glyph, Rgb icon_colour);

void draw_dictation_icon(Ui& ui);
void draw_keyboard_picture(Ui& ui);
std::string not_chosen_text();
// "Mouse or keyboard stuck? Press " + key text + " to take control back here." after its icon.
void draw_emergency_hint(Ui& ui, std::string_view key_text);

struct ContentColumn {
  float width = 0;
  float margin = 0;
  bool operator==(const ContentColumn&) const = default;
};
inline constexpr std::string_view kPageColumnId = "page-column";
// The page column for `available` points: at most 860 wide, at least 12 from the left.
ContentColumn content_column(float available);
void draw_content_column(Ui& ui, const std::function<void(Ui&)>& content);

void draw_done_item(Ui& ui, std::string_view text);
void draw_test_drive_item(Ui& ui, bool done, std::string_view title, std::string_view detail);
void draw_test_drive_success(Ui& ui);
// A 250-point column: icon area, title, description and "Set up"; true when that was clicked.
bool draw_extra_card_column(Ui& ui, const std::function<void(Ui&)>& icon, std::string_view title,
                            std::string_view description);
void draw_dictation_extra_icon(Ui& ui);

}  // namespace brindlepot::app
