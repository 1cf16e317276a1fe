#pragma once

// The elements every page shares: the two button styles and the translucent card frame.
#include <functional>
#include <string_view>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {

// Buttons in the primary (accent fill, strong label) and secondary (dark fill, outlined) styles;
// true when clicked this frame.
bool primary_button(Ui& ui, std::string_view label);
bool secondary_button(Ui& ui, std::string_view label);
// The two looks, for rows that lay a button out before drawing it (Ui::button_size).
ButtonStyle primary_button_style();
ButtonStyle secondary_button_style();

// Makes the contents at least as wide as the region, so the frame around them spans the column.
void claim_full_width(Ui& ui, std::string_view id);

// The card frame's inner margin for the width available to it.
float card_margin(float available_width);

// The translucent card frame around `contents`; returns the card's rectangle.
Rect card_frame(Ui& ui, std::string_view id, const std::function<void(Ui&)>& contents);

// The card frame that holds the permission rows, which `rows` draws.
Rect permission_card(Ui& ui, const std::function<void(Ui&)>& rows);

inline constexpr std::string_view kRefusedCharacterText =
    "Velnor can’t keep emoji and some other symbols in this field, so that character was left out.";

// Under a text field: why a character typed or pasted there did not appear, until the field is
// taken up again.
void draw_refused_character_note(Ui& ui, std::string_view field_id);

}  // namespace brindlepot::app
