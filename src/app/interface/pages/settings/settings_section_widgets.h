#pragma once

// Widgets of particular settings sections: the screen-arrangement preview of Screens, the two
// input-source cards of Mouse & keyboard, the profile rows of Keyboard shortcuts, and the texts
// these and the Dictation summary are built from.
#include <optional>
#include <string>
#include <string_view>

#include "core/input/keyboard_profile.h"
#include "core/settings/screen_arrangement.h"
#include "core/settings/settings_records.h"
#include "core/wire/message_values.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

inline constexpr float kPreviewTileWidth = 160;
inline constexpr float kPreviewGapWidth = 28;

// The tiles' width: 160 points, narrower in a card too narrow for both tiles, the gap and two item
// spacings (never below a computer picture at its smallest); and the pictures' pixel size in it.
float preview_tile_width(float available_width, float item_spacing);
float preview_sprite_scale(float tile_width);

// Space before the preview's tiles so that they stand centred: half of what is left of the
// available width after both tiles, the gap and two item spacings, never below 0, rounded to the
// nearest 1/32 point.
float arrangement_preview_inset(float available_width, float item_spacing);

// The two screen tiles in desk order (`windows-left` puts this computer first) with the
// left-right arrows between them. Display only.
void draw_arrangement_preview(Ui& ui, core::ScreenArrangement arrangement, const DesktopApp& app, bool peer_is_mac);

// "Windows PC" and the other computer, each in a card that a click makes the input source; the
// selected card has the accent outline. A click on the other card while no safety pause holds
// and settings exist sets `role` and `source_revision` and saves.
void draw_input_source_cards(Ui& ui, DesktopApp& app, bool this_computer_selected);

// "Connect the other computer to edit it" for an unknown profile; the number of slots with an
// action and " keys set" for an enabled profile with any; otherwise "Not set up".
std::string profile_summary(const std::optional<core::KeyboardProfile>& profile);

// What one keyboard-shortcut row shows.
struct ProfileRow {
  std::string computer_name;
  std::string summary;
  bool can_edit = false;
};
// The keyboard picture, the name over the summary, and "Edit" at the right end; true when "Edit"
// was clicked.
bool draw_profile_row(Ui& ui, const ProfileRow& row);

// The chosen microphone as its owner's name, " · " and the device name, or "Not chosen yet".
std::string microphone_summary(const core::DictationConfig& dictation, std::string_view other_computer_name);
// The model's name, " · ", its size and " MB".
std::string accuracy_summary(core::DictationQuality model);
// "Hold F" and the 1-based number of the first slot whose action is Dictate; none when no slot has it.
std::optional<std::string> dictate_key_summary(const core::KeyboardProfile& profile);

}  // namespace brindlepot::app
