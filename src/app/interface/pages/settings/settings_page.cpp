#include "app/interface/pages/settings/settings_page.h"

#include <algorithm>
#include <string>

#include "app/interface/dictation_window/dictation_window_state.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/pages/settings/settings_section_widgets.h"
#include "app/interface/pages/settings/settings_sections.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/computers_card.h"
#include "app/interface/widgets/interface_elements.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kSelectedRowFill{20, 43, 54};
constexpr float kGridMinColumnWidth = 150;
constexpr Point kGridSpacing{16, 10};

void explanation(Ui& ui, std::string_view text) { ui.styled_text(text, {kDefaultFontSize, palette::kBodyText}); }

constexpr float kSectionButtonHeight = 40;

// The section buttons of the list and of the narrow page's row look the same.
ButtonStyle section_button_style(bool chosen, Point min_size) {
  return {{15, chosen ? palette::kAccent : palette::kTitleText, false},
          chosen ? opaque(kSelectedRowFill) : PremultipliedRgba{},
          10,
          0,
          {},
          min_size,
          0};
}

void note(Ui& ui, std::string_view text) { ui.styled_text(text, {13, palette::kBodyText}); }

// Shared settings change only while sharing runs unpaused; the caller stamps and saves.
bool shared_change_allowed(const DesktopApp& app) { return app.settings.has_value() && !app.pause_reason; }

bool peer_is_mac(const DesktopApp& app) { return other_computer_label(app.link_status.peer_platform) == "Mac"; }

void show_screens_section(DesktopApp& app, Ui& ui, const core::Config& shown) {
  explanation(ui, "Match your desk: which computer is on the left?");
  ui.space(8);
  ui.begin_frame_box("screens-preview", {20, 20, 16, opaque(palette::kTileFill)});
  draw_arrangement_preview(ui, shown.layout, app, peer_is_mac(app));
  ui.end_frame_box();
  ui.space(10);
  const bool allowed = shared_change_allowed(app);
  ui.begin_disabled(!allowed);
  const bool swap = secondary_button(ui, "Swap sides");
  ui.end_disabled();
  if (swap && allowed) {
    app.settings->layout = app.settings->layout == core::ScreenArrangement::MacLeft ? core::ScreenArrangement::WindowsLeft
                                                                                    : core::ScreenArrangement::MacLeft;
    app.settings->layout_revision = core::unix_time_ms(*app.clock);
    app.save_settings_and_restart();
  }
}

void show_mouse_and_keyboard_section(DesktopApp& app, Ui& ui, const core::Config& shown) {
  explanation(ui, "Which mouse and keyboard are you using right now?");
  ui.space(8);
  draw_input_source_cards(ui, app, shown.role == core::Role::Controller);
  note(ui, "Change this only when you switch to the other physical set, not when you cross screens.");
}

void show_keyboard_shortcuts_section(DesktopApp& app, Ui& ui, const core::Config& shown) {
  explanation(ui, "Each keyboard has its own shortcuts. Edit either one from here.");
  ui.space(8);
  const std::optional<core::KeyboardProfile> profiles[] = {shown.keyboard, app.peer_profile};
  const std::string names[] = {std::string(kWindowsPcLabel), other_computer_label(app.link_status.peer_platform)};
  for (std::size_t card = 0; card < 2; ++card) {
    const ProfileRow row{names[card], profile_summary(profiles[card]), profiles[card].has_value()};
    ui.push_id(card == 0 ? "this-keyboard" : "other-keyboard");
    ui.begin_frame_box(card == 0 ? "keyboard-card this" : "keyboard-card other",
                       {14, 14, 14, opaque(palette::kTileFill)});
    const bool edit = draw_profile_row(ui, row);
    ui.end_frame_box();
    ui.pop_id();
    ui.space(8);
    if (!edit) continue;
    app.keyboard_editor.open_with(app.settings->keyboard, app.peer_profile, "PC",
                                  short_peer_label(app.link_status.peer_platform));
    if (card == 1 && app.keyboard_editor.peer_profile_current) app.keyboard_editor.switch_keyboard(true);
  }
}

void show_dictation_section(DesktopApp& app, Ui& ui, const core::Config& shown) {
  const std::string microphone = microphone_summary(shown.dictation, other_computer_label(app.link_status.peer_platform));
  const std::string accuracy = accuracy_summary(shown.dictation.model);
  const std::optional<std::string> dictate_key = dictate_key_summary(shown.keyboard);
  const GridRow rows[] = {
      {"Microphone", [&](Ui& cell) { cell.styled_text(microphone, {kDefaultFontSize, palette::kTitleText}); }},
      {"Accuracy", [&](Ui& cell) { cell.styled_text(accuracy, {kDefaultFontSize, palette::kTitleText}); }},
      {"Dictate key",
       [&](Ui& cell) {
         if (dictate_key) {
           cell.styled_text(*dictate_key, {kDefaultFontSize, palette::kTitleText});
         } else {
           cell.styled_text("Not assigned: add Dictate in Keyboard shortcuts", {kDefaultFontSize, palette::kBodyText});
         }
       }},
  };
  ui.grid("dictation-summary", rows, kGridMinColumnWidth, kGridSpacing, {kDefaultFontSize, palette::kTitleText, false});
  ui.space(10);
  if (primary_button(ui, std::string(glyph::kMicrophone) + "  Change microphone or download the model")) {
    open_dictation_settings(app.dictation_window, app.settings->dictation);
  }
}

void show_clipboard_section(DesktopApp& app, Ui& ui, const core::Config& shown) {
  const bool allowed = shared_change_allowed(app);
  bool enabled = shown.clipboard.enabled;
  ui.begin_disabled(!allowed);
  const bool changed = ui.checkbox("Share copied text between both computers", enabled);
  ui.end_disabled();
  if (changed && allowed) {
    app.settings->clipboard.enabled = enabled;
    app.settings->shared_revision = core::unix_time_ms(*app.clock);
    app.save_settings_and_restart();
  }
  note(ui, "Plain text only. Nothing is stored or sent anywhere else.");
}

}  // namespace

void show_settings_section_list(DesktopApp& app, Ui& ui, std::uint8_t selected) {
  for (const SettingsSection section : kSettingsSections) {
    const ButtonStyle style =
        section_button_style(stored_byte(section) == selected, {kSectionListWidth, kSectionButtonHeight});
    if (ui.styled_button(settings_section_title(section), style)) app.settings_section = stored_byte(section);
  }
}

void draw_settings_nav_row(Ui& ui, DesktopApp& app) {
  bool first = true;
  for (const SettingsSection section : kSettingsSections) {
    const std::string_view title = settings_section_title(section);
    const ButtonStyle style =
        section_button_style(stored_byte(section) == app.settings_section, {0, kSectionButtonHeight});
    if (!first) {
      ui.same_line();
      // A button that does not fit after the previous one starts the next row.
      if (ui.cursor().x + ui.button_size(title, style).x > ui.region_right()) ui.new_line();
    }
    first = false;
    if (ui.styled_button(title, style)) app.settings_section = stored_byte(section);
  }
}

void show_settings_section(DesktopApp& app, Ui& ui, SettingsSection section) {
  if (!app.settings) {
    ui.styled_text("Finish setup first.", {kDefaultFontSize, palette::kTitleText});
    return;
  }
  // What the page shows this frame; the changes go to the application's own settings.
  const core::Config shown = app.settings->clone();
  switch (section) {
    case SettingsSection::Screens:
      show_screens_section(app, ui, shown);
      break;
    case SettingsSection::MouseAndKeyboard:
      show_mouse_and_keyboard_section(app, ui, shown);
      break;
    case SettingsSection::KeyboardShortcuts:
      show_keyboard_shortcuts_section(app, ui, shown);
      break;
    case SettingsSection::Dictation:
      show_dictation_section(app, ui, shown);
      break;
    case SettingsSection::Clipboard:
      show_clipboard_section(app, ui, shown);
      break;
    case SettingsSection::Connection:
      draw_computers_card(ui, app);
      break;
    case SettingsSection::General:
      show_general_section(app, ui);
      break;
    case SettingsSection::SendFeedback:
      show_send_feedback_section(app, ui);
      break;
    case SettingsSection::About:
      show_about_section(app, ui);
      break;
  }
}

void draw_section_heading(Ui& ui, SettingsSection section) {
  ui.styled_text(settings_section_title(section), {22, palette::kTitleText, false});
  if (!applies_to_both_computers(section)) return;
  constexpr std::string_view kBadge = "Applies to both computers";
  ui.same_line();
  // The row wraps: a badge that does not fit beside the title goes under it.
  if (ui.cursor().x + ui.text_size(kBadge, 13).x + 22 > ui.region_right()) ui.new_line();
  ui.begin_frame_box("shared-badge", {10, 4, 255, {}, 1, opaque(palette::kDeepTeal)});
  ui.styled_text(kBadge, {13, palette::kAccent, false});
  ui.end_frame_box();
}

void draw_settings_body(Ui& ui, SettingsSection section, DesktopApp& app) {
  ui.begin_column(ui.available_width());
  draw_section_heading(ui, section);
  ui.space(12);
  show_settings_section(app, ui, section);
  ui.end_column();
}

}  // namespace brindlepot::app
