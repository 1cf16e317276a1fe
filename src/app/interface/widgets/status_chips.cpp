#include "app/interface/widgets/status_chips.h"

#include <algorithm>
#include <cmath>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {
namespace {

// The chip's horizontal inner margins and its stroke on both sides.
constexpr float kChipHorizontalExtra = 28 + 2;

}  // namespace

bool chip_starts_new_row(float cursor_x, float line_left, float region_right, float icon_width, float text_width,
                         float item_spacing) {
  return cursor_x > line_left + 1 && cursor_x + icon_width + text_width + item_spacing + kChipHorizontalExtra > region_right;
}

Interaction draw_status_chip(Ui& ui, std::string_view glyph, Rgb icon_colour, std::string text) {
  const float icon_width = ui.text_size(glyph, kDefaultFontSize).x;
  const float text_width = ui.text_size(text, kDefaultFontSize).x;
  if (chip_starts_new_row(ui.cursor().x, ui.line_left(), ui.region_right(), icon_width, text_width, ui.item_spacing().x)) {
    ui.new_line();
  }
  const std::string id = "chip:" + text;
  ui.begin_frame_box(id, {14, 8, 255, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)});
  draw_icon_label_row(ui, std::move(text), glyph, icon_colour);
  const Rect pill = ui.end_frame_box();
  return ui.interact(id, pill, true);
}

void draw_icon_label_row(Ui& ui, std::string text, std::string_view glyph, Rgb icon_colour) {
  ui.styled_text(glyph, {kDefaultFontSize, icon_colour, false});
  ui.same_line();
  ui.styled_text(text, {kDefaultFontSize, palette::kTitleText, false});
}

void draw_dictation_icon(Ui& ui) { ui.styled_text(glyph::kMicrophone, {36, palette::kSignalOrange, false}); }

void draw_keyboard_picture(Ui& ui) { pixel_sprite(ui, PixelSprite::Keyboard, 2); }

std::string not_chosen_text() { return std::string(kNotChosenText); }

void draw_emergency_hint(Ui& ui, std::string_view key_text) {
  ui.styled_text(glyph::kReturnArrow, {kDefaultFontSize, palette::kAccent});
  ui.same_line();
  ui.styled_text("Mouse or keyboard stuck? Press " + std::string(key_text) + " to take control back here.",
          {kDefaultFontSize, palette::kBodyText});
}

ContentColumn content_column(float available) {
  const float width = std::min(std::max(available - 32, 0.0f), 860.0f);
  return {width, std::max((available - width) / 2, 12.0f)};
}

void draw_content_column(Ui& ui, const std::function<void(Ui&)>& content) {
  const ContentColumn column = content_column(ui.available_width());
  ui.space_x(std::round(column.margin * 32) / 32);
  ui.begin_column(column.width);
  content(ui);
  // Recorded, so a check of the laid-out page can tell a card that leaves its column.
  ui.record_area(kPageColumnId, ui.end_column());
}

void draw_done_item(Ui& ui, std::string_view text) {
  ui.styled_text(glyph::kCheckCircle, {22, palette::kSuccess, false});
  ui.same_line();
  ui.styled_text(text, {17, palette::kSuccess, false});
}

void draw_test_drive_item(Ui& ui, bool done, std::string_view title, std::string_view detail) {
  ui.allocate("test-drive-row", {0, 36});
  ui.same_line(0);
  ui.styled_text(done ? glyph::kCheckCircle : glyph::kEmptyCircle,
          {22, done ? palette::kSuccess : palette::kTileEdge, false});
  ui.same_line();
  ui.styled_text(title, {18, palette::kAccent, false});
  ui.same_line();
  ui.styled_text(detail, {16, done ? palette::kBodyText : palette::kTitleText});
}

void draw_test_drive_success(Ui& ui) {
  pixel_sprite(ui, PixelSprite::Cat, 1.5f);
  ui.same_line();
  ui.styled_text("Nice driving!", {20, palette::kSuccess, false});
}

bool draw_extra_card_column(Ui& ui, const std::function<void(Ui&)>& icon, std::string_view title,
                            std::string_view description) {
  ui.begin_column(250);
  ui.begin_group();
  ui.allocate("extra-icon-area", {0, 44});
  ui.same_line(0);
  icon(ui);
  ui.end_group();
  ui.styled_text(title, {17, palette::kTitleText});
  ui.styled_text(description, {13, palette::kBodyText});
  ui.space(6);
  const bool clicked = secondary_button(ui, "Set up");
  ui.end_column();
  return clicked;
}

void draw_dictation_extra_icon(Ui& ui) { draw_dictation_icon(ui); }

}  // namespace brindlepot::app
