#include "app/interface/pages/settings/settings_section_widgets.h"

#include <algorithm>
#include <cmath>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/dictation_window/dictation_window_state.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/connection_status.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/status_chips.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

constexpr float kSpriteScale = 2;
constexpr float kInputCardBodyWidth = 200;
// The computer pictures are 72 pixels wide.
constexpr float kComputerSpritePixels = 72;

float sprite_width(PixelSprite sprite, float scale) {
  const auto rows = pixel_sprite_rows(sprite);
  return rows.empty() ? 0 : static_cast<float>(rows.front().size()) * scale;
}

// Space that centres something `width` wide in what is left of the line.
void centre_next(Ui& ui, float width) {
  const float available = ui.available_width();
  if (width < available) ui.space_x((available - width) / 2);
}

// One screen: the computer's picture over its name, exactly a tile wide.
void draw_computer_tile(Ui& ui, std::string_view id, std::string_view name, PixelSprite sprite, float tile_width) {
  const float scale = preview_sprite_scale(tile_width);
  ui.begin_frame_box(id, {0, 0, 0, {}});
  ui.begin_column(tile_width);
  centre_next(ui, sprite_width(sprite, scale));
  pixel_sprite(ui, sprite, scale);
  const TextStyle style{kDefaultFontSize, palette::kTitleText, false};
  centre_next(ui, ui.text_size(name, style.size).x);
  ui.styled_text(name, style);
  ui.end_column();
  ui.end_frame_box();
}

void draw_tile_gap(Ui& ui) {
  ui.begin_column(kPreviewGapWidth);
  ui.space(30);
  const TextStyle style{22, palette::kAccent, false};
  centre_next(ui, ui.text_size(glyph::kArrowsLeftRight, style.size).x);
  ui.styled_text(glyph::kArrowsLeftRight, style);
  ui.end_column();
}

}  // namespace

float preview_tile_width(float available_width, float item_spacing) {
  return std::clamp((available_width - 2 * item_spacing - kPreviewGapWidth) / 2, kComputerSpritePixels,
                    kPreviewTileWidth);
}

float preview_sprite_scale(float tile_width) {
  return std::max(std::floor(std::min(tile_width / kComputerSpritePixels, kSpriteScale) * 2) / 2, 1.0f);
}

float arrangement_preview_inset(float available_width, float item_spacing) {
  const float inset = (available_width - (2 * item_spacing + 2 * kPreviewTileWidth + kPreviewGapWidth)) / 2;
  return std::round(std::max(inset, 0.0f) * 32) / 32;
}

void draw_arrangement_preview(Ui& ui, core::ScreenArrangement arrangement, const DesktopApp& app, bool peer_is_mac) {
  const std::string other_name = other_computer_label(app.link_status.peer_platform);
  const PixelSprite other_sprite = peer_is_mac ? PixelSprite::MacComputer : PixelSprite::WindowsComputer;
  const bool windows_first = arrangement == core::ScreenArrangement::WindowsLeft;
  const float inset = arrangement_preview_inset(ui.available_width(), ui.item_spacing().x);
  const float tile = preview_tile_width(ui.available_width(), ui.item_spacing().x);
  if (inset > 0) ui.space_x(inset);
  if (windows_first) {
    draw_computer_tile(ui, "screen-tile left", kWindowsPcLabel, PixelSprite::WindowsComputer, tile);
  } else {
    draw_computer_tile(ui, "screen-tile left", other_name, other_sprite, tile);
  }
  ui.same_line();
  draw_tile_gap(ui);
  ui.same_line();
  if (windows_first) {
    draw_computer_tile(ui, "screen-tile right", other_name, other_sprite, tile);
  } else {
    draw_computer_tile(ui, "screen-tile right", kWindowsPcLabel, PixelSprite::WindowsComputer, tile);
  }
}

void draw_input_source_cards(Ui& ui, DesktopApp& app, bool this_computer_selected) {
  const std::string names[] = {std::string(kWindowsPcLabel), other_computer_label(app.link_status.peer_platform)};
  for (std::size_t card = 0; card < 2; ++card) {
    const bool selected = (card == 0) == this_computer_selected;
    if (card == 1) {
      ui.same_line();
      // A card that no longer fits beside the first one starts the next row.
      if (ui.cursor().x + kInputCardBodyWidth + 34 > ui.region_right()) ui.new_line();
    }
    const std::string suffix = std::to_string(card);
    ui.begin_frame_box("input-source-card-frame " + suffix,
                       {16, 16, 16, opaque(palette::kTileFill), 1,
                        opaque(selected ? palette::kAccent : palette::kTileEdge)});
    ui.begin_column(kInputCardBodyWidth);
    input_source_label(ui, names[card]);
    ui.end_column();
    const Rect frame = ui.end_frame_box();
    const Interaction pointer = ui.interact("input-source-card " + suffix, frame, true);
    ui.hand_cursor_on_hover();
    if (pointer.clicked && !selected && !app.pause_reason && app.settings) {
      app.settings->role = card == 0 ? core::Role::Controller : core::Role::Receiver;
      app.settings->source_revision = core::unix_time_ms(*app.clock);
      app.save_settings_and_restart();
    }
  }
}

std::string profile_summary(const std::optional<core::KeyboardProfile>& profile) {
  if (!profile) return "Connect the other computer to edit it";
  const auto assigned =
      std::ranges::count_if(profile->slots, [](const core::KeySlot& slot) { return slot.action.has_value(); });
  if (profile->enabled && assigned > 0) return std::to_string(assigned) + " keys set";
  return "Not set up";
}

bool draw_profile_row(Ui& ui, const ProfileRow& row) {
  pixel_sprite(ui, PixelSprite::Keyboard, 1);
  ui.same_line();
  ui.begin_group();
  ui.styled_text(row.computer_name, {kDefaultFontSize, palette::kTitleText, false});
  ui.styled_text(row.summary, {13, palette::kBodyText});
  ui.end_group();
  ui.same_line();
  constexpr std::string_view kEdit = "Edit";
  const float button_width = ui.button_size(kEdit, secondary_button_style()).x;
  const float room = ui.region_right() - ui.cursor().x - button_width;
  if (room > 0) ui.space_x(room);
  ui.begin_disabled(!row.can_edit);
  const bool clicked = secondary_button(ui, kEdit);
  ui.end_disabled();
  return clicked && row.can_edit;
}

std::string microphone_summary(const core::DictationConfig& dictation, std::string_view other_computer_name) {
  if (!dictation.microphone) return not_chosen_text();
  const bool here = dictation.microphone->computer == core::MicrophoneComputer::This;
  return std::string(here ? kWindowsPcLabel : other_computer_name) + " \u00B7 " + dictation.microphone->name;
}

std::string accuracy_summary(core::DictationQuality model) {
  return std::string(model_display_name(model)) + " \u00B7 " + std::to_string(model_size_mb(model)) + " MB";
}

std::optional<std::string> dictate_key_summary(const core::KeyboardProfile& profile) {
  for (std::size_t slot = 0; slot < profile.slots.size(); ++slot) {
    if (profile.slots[slot].action == core::KeyboardAction::Dictate) return "Hold F" + std::to_string(slot + 1);
  }
  return std::nullopt;
}

}  // namespace brindlepot::app
