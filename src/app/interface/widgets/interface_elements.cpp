/*
 * Holds the shared look of buttons and cards, so that pages differ in contents and not in style.
 * The button functions draw with the same style functions that callers use for measuring, which
 * keeps a measured width true to the drawn one. Cards go through card_frame, which picks the
 * margin, opens the box, runs the contents and closes it.
 */
#include "app/interface/widgets/interface_elements.h"

#include "app/interface/kit/interface_palette.h"

namespace brindlepot::app {

ButtonStyle primary_button_style() {
  return {strong_text(kDefaultFontSize, palette::kTextOnAccent, false), opaque(palette::kAccent), 9};
}

ButtonStyle secondary_button_style() {
  return {{kDefaultFontSize, palette::kTitleText, false},
          opaque(palette::kDarkButtonFill),
          9,
          1,
          opaque(palette::kBodyText)};
}

bool primary_button(Ui& ui, std::string_view label) {
  return ui.styled_button(label, primary_button_style());
}

bool secondary_button(Ui& ui, std::string_view label) {
  return ui.styled_button(label, secondary_button_style());
}

void claim_full_width(Ui& ui, std::string_view id) {
  // A height of zero claims the width without adding a visible row.
  ui.allocate(id, {ui.available_width(), 0});
}

// The step is at 500 exactly: 499 gives 14, 500 gives 22.
float card_margin(float available_width) { return available_width < 500 ? 14.0f : 22.0f; }

Rect card_frame(Ui& ui, std::string_view id, const std::function<void(Ui&)>& contents) {
  const float margin = card_margin(ui.available_width());
  ui.begin_frame_box(id, {margin, margin, 20, premultiplied({20, 31, 45}, 125), 1, premultiplied({160, 218, 239}, 42)});
  // The contents run before this function returns, so a callback may capture its caller's locals
  // by reference and the caller can read them right afterwards.
  contents(ui);
  return ui.end_frame_box();
}

Rect permission_card(Ui& ui, const std::function<void(Ui&)>& rows) { return card_frame(ui, "permission-card", rows); }

void draw_refused_character_note(Ui& ui, std::string_view field_id) {
  if (ui.refused_character(field_id)) ui.styled_text(kRefusedCharacterText, {kDefaultFontSize, palette::kWarning});
}

}  // namespace brindlepot::app
