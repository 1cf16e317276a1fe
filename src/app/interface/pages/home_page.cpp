/*
 * Draws home or the settings page, depending on app.settings_section. That byte is the link
 * between the two: actions on home store a section in it, and the next frame opens settings there.
 * Both pages start with a header and the notice cards, then choose a wide or a narrow layout from
 * the width available at that point.
 */
#include "app/interface/pages/home_page.h"

#include <algorithm>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/pages/home_notice_cards.h"
#include "app/interface/pages/settings/settings_page.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/computers_card.h"
#include "app/interface/widgets/connection_status.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/page_widgets.h"
#include "app/interface/widgets/status_chips.h"

namespace brindlepot::app {
namespace {

constexpr FrameStyle kSectionCardStyle{26, 22, 20, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)};

// Valid as a section only when the byte isn't kNoSettingsSection; HomePage::show tests for that
// before it enters the settings page.
SettingsSection open_section(const DesktopApp& app) { return static_cast<SettingsSection>(app.settings_section); }

void show_settings(DesktopApp& app, Ui& ui) {
  page_header(app, ui, kSettingsPageLabel);
  ui.space(14);
  home_notice_cards(app, ui);
  if (ui.available_width() >= kWideSettingsWidth) {
    draw_settings_frame(app, ui);
  } else {
    draw_settings_nav_row(ui, app);
    ui.space(10);
    // The section is read after the navigation row has been drawn, so a choice which that row
    // stores in the app is shown in this same frame.
    draw_section_card(app, ui, open_section(app));
  }
  ui.space(20);
}

void show_home(DesktopApp& app, Ui& ui) {
  page_header(app, ui, std::nullopt);
  ui.space(14);
  home_notice_cards(app, ui);
  // Any state other than Connected brings up the computers card, including those on the way to a
  // connection.
  if (app.link_status.state != net::ConnectionState::Connected) {
    draw_computers_card(ui, app);
    ui.space(14);
  }
  card_frame(ui, "screens-card", [&app](Ui& inner) { draw_screens_card(inner, app); });
  ui.space(14);
  // The overview row reports a click through this flag. The section is stored afterwards, and the
  // rest of home is still drawn in this frame.
  bool open_shortcuts = false;
  draw_overview_row(ui, app, open_shortcuts);
  if (open_shortcuts) app.settings_section = stored_byte(SettingsSection::KeyboardShortcuts);
  ui.space(14);
  const bool stopped = app.runtime_status == RuntimeStatus::Stopped || app.runtime_status == RuntimeStatus::Error;
  // The order of the tests matters: primary_button draws as well as reports, so the button appears
  // only when the runtime is stopped or failed and settings exist.
  if (stopped && app.settings && primary_button(ui, kTurnOnButton)) {
    app.refresh_permissions();
    app.start_runtime();
  }
  ui.space(10);
  if (ui.available_width() >= kWideFooterWidth) {
    draw_home_footer(app, ui);
  } else {
    // The narrow footer puts the emergency hint above the links, while the wide one ends its row
    // with it.
    emergency_hint_row(ui);
    ui.space(6);
    draw_footer_links(ui, app);
  }
  ui.space(20);
}

}  // namespace

void draw_screens_card(Ui& ui, DesktopApp& app) {
  claim_full_width(ui, "screens-card-width");
  ui.begin_group();
  ui.styled_text(kScreensCardHeading, {20, palette::kTitleText, false});
  ui.same_line();
  // The row wraps: a hint that does not fit beside the heading goes under it.
  if (ui.cursor().x + ui.text_size(kPushThroughHint, kDefaultFontSize).x > ui.region_right()) ui.new_line();
  draw_push_through_hint(ui);
  ui.end_group();
  ui.space(6);
  ScreenArrangementPicker{.interactive = true, .with_cat = false}.show(app, ui);
  draw_screens_card_hint(ui);
}

void draw_section_card(DesktopApp& app, Ui& ui, SettingsSection section) {
  ui.begin_frame_box("section-card", kSectionCardStyle);
  draw_settings_body(ui, section, app);
  ui.end_frame_box();
}

void draw_settings_frame(DesktopApp& app, Ui& ui) {
  // The list and the 12-point gap take 208 points, so at the 620-point threshold the card has 412
  // left.
  ui.begin_column(kSectionListWidth);
  show_settings_section_list(app, ui, app.settings_section);
  ui.end_column();
  ui.same_line(12);
  ui.begin_group();
  draw_section_card(app, ui, open_section(app));
  ui.end_group();
}

void draw_home_footer(DesktopApp& app, Ui& ui) {
  if (text_link(ui, "Run setup again")) run_setup_again(app);
  ui.same_line(12);
  // HomePage::show has already picked home for this frame, so the feedback section opens in the
  // next one.
  if (text_link(ui, "Send feedback")) app.settings_section = static_cast<std::uint8_t>(SettingsSection::SendFeedback);
  ui.same_line(12);
  emergency_hint_row(ui);
}

void HomePage::show(DesktopApp& app, Ui& ui) const {
  // The choice is made once per frame, before anything is drawn, so a change of section during
  // drawing can't mix the two pages.
  if (app.settings_section == kNoSettingsSection) {
    show_home(app, ui);
  } else {
    show_settings(app, ui);
  }
}

}  // namespace brindlepot::app
