#include "app/interface/widgets/page_widgets.h"

#include <algorithm>
#include <string>

#include "app/interface/art/brand_text.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/status_chips.h"

namespace brindlepot::app {
namespace {

constexpr float kBadgePictureSide = 22;

// The settings sections the header and footer open.
constexpr std::uint8_t kScreensSection = stored_byte(SettingsSection::Screens);
constexpr std::uint8_t kSendFeedbackSection = stored_byte(SettingsSection::SendFeedback);

BrandLettering lettering_of(const DesktopApp& app) { return {app.wordmark_texture, app.on_lettering_texture}; }

std::string connected_chip_text(const net::LinkStatus& link) {
  std::string name;
  if (link.peer_device_name) {
    name = *link.peer_device_name;
  } else {
    name = other_computer_label(link.peer_platform);
  }
  std::string text = "Connected to " + name;
  if (link.round_trip_ms) text += " \u00B7 " + std::to_string(*link.round_trip_ms) + " ms";
  return text;
}

}  // namespace

bool text_link(Ui& ui, std::string_view text) {
  ui.styled_text(text, {kDefaultFontSize, palette::kBodyText, false});
  ui.hand_cursor_on_hover();
  return ui.last_item_clicked();
}

void page_title(Ui& ui, std::string_view title, std::string_view subtitle) {
  ui.styled_text(title, {28, palette::kTitleText});
  ui.space(4);
  ui.styled_text(subtitle, {16, palette::kBodyText});
  ui.space(16);
}

void emergency_hint_row(Ui& ui) { draw_emergency_hint(ui, kEmergencyKeyText); }

BadgeLook badge_look(bool paused, RuntimeStatus status) {
  if (paused) return {"PAUSED", palette::kWarning, false, IllustrationKind::NeedsAttention};
  switch (status) {
    case RuntimeStatus::Starting:
      return {"STARTING", palette::kWarning, false, IllustrationKind::Starting};
    case RuntimeStatus::Running:
      return {"ON", palette::kSuccess, true, IllustrationKind::SharingOn};
    case RuntimeStatus::Error:
      return {"ATTENTION", palette::kError, false, IllustrationKind::NeedsAttention};
    case RuntimeStatus::Stopped:
      break;
  }
  return {"OFF", palette::kBodyText, false, IllustrationKind::Off};
}

void status_badge(DesktopApp& app, Ui& ui) {
  const BadgeLook look = badge_look(app.pause_reason.has_value(), app.runtime_status);
  if (look.on_lettering) {
    lettering_image(ui, lettering_of(app), LetteringKind::On, 12, opaque(look.colour));
  } else {
    ui.styled_text(look.text, {kDefaultFontSize, look.colour, false});
  }
  ui.same_line();
  status_illustration(ui, look.picture, kBadgePictureSide);
}

void arrangement_card(DesktopApp& app, Ui& ui, bool interactive) {
  ui.begin_frame_box("arrangement-card", {26, 20, 22, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)});
  ScreenArrangementPicker{.interactive = interactive, .with_cat = true}.show(app, ui);
  ui.end_frame_box();
}

bool header_is_compact(float available_width) { return available_width < 560; }

void page_header(DesktopApp& app, Ui& ui, std::optional<std::string_view> page_label) {
  draw_header_row(ui, app, header_is_compact(ui.available_width()), page_label);
}

void draw_header_row(Ui& ui, DesktopApp& app, bool compact, std::optional<std::string_view> page_label) {
  ui.allocate("header-strut", {0, 44});
  ui.same_line(0);
  hero_emblem(ui, {app.brand_icon_texture, app.neon_textures}, 40, app.hero_level_a, app.hero_level_b);
  ui.same_line(4);
  lettering_image(ui, lettering_of(app), LetteringKind::Wordmark, compact ? 20.0f : 24.0f, opaque(palette::kTitleText));
  if (page_label) {
    ui.same_line();
    ui.styled_text(*page_label, {18, palette::kBodyText, false});
  }
  ui.same_line();
  ui.begin_group();
  draw_header_switch(app, ui, page_label);
  ui.end_group();
}

void draw_header_switch(DesktopApp& app, Ui& ui, std::optional<std::string_view> page_label) {
  const bool home = app.settings_section == kNoSettingsSection;
  // The wizard's header keeps its right side empty.
  if (home && page_label) return;
  const BadgeLook look = badge_look(app.pause_reason.has_value(), app.runtime_status);
  const float badge_width = (look.on_lettering ? 24.0f : ui.text_size(look.text, kDefaultFontSize).x) +
                            ui.item_spacing().x + kBadgePictureSide;
  const std::string label = std::string(home ? glyph::kGear : glyph::kHouse) + "  " + (home ? "Settings" : "Home");
  const float button_width = std::max(44.0f, ui.text_size(label, 20).x + 16) + 8;
  // Right-aligned in what is left of the header row.
  ui.space_x(std::max(ui.region_right() - ui.cursor().x - button_width - badge_width, 0.0f));
  const bool pressed = ui.styled_button(
      label,
      {{20, palette::kTitleText, false}, opaque(palette::kChipFill), 12, 1, opaque(palette::kTileEdge), {44, 44}});
  if (pressed) app.settings_section = home ? kScreensSection : kNoSettingsSection;
  ui.same_line(8);
  status_badge(app, ui);
}

void draw_overview_row(Ui& ui, DesktopApp& app, bool& open_shortcuts) {
  bool first = true;
  const auto next = [&ui, &first] {
    if (!first) ui.same_line();
    first = false;
  };
  if (app.link_status.state == net::ConnectionState::Connected) {
    next();
    draw_status_chip(ui, glyph::kLink, palette::kSuccess, connected_chip_text(app.link_status));
  }
  if (app.settings) {
    next();
    if (app.settings->clipboard.enabled) {
      draw_status_chip(ui, glyph::kClipboardText, palette::kAccent, "Clipboard shared");
    } else {
      draw_status_chip(ui, glyph::kEmptyClipboard, palette::kAccent, "Clipboard not shared");
    }
    const auto& slots = app.settings->keyboard.slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].action != core::KeyboardAction::Dictate) continue;
      next();
      draw_status_chip(ui, glyph::kMicrophone, palette::kSignalOrange, "Hold F" + std::to_string(i + 1) + " to dictate");
      break;
    }
  }
  next();
  const Interaction shortcuts = draw_status_chip(ui, glyph::kKeyboard, palette::kAccent, "Keyboard shortcuts");
  ui.hand_cursor_on_hover();
  ui.tooltip_on_hover("Open Keyboard shortcuts in Settings");
  open_shortcuts = shortcuts.clicked;
}

void draw_footer_links(Ui& ui, DesktopApp& app) {
  if (text_link(ui, "Send feedback")) app.settings_section = kSendFeedbackSection;
  ui.same_line(12);
  if (text_link(ui, "Run setup again")) run_setup_again(app);
}

void run_setup_again(DesktopApp& app) {
  app.preferences.setup_step = 0;
  app.preferences.setup_complete = false;
  app.wizard_progress = {};
  app.setup_wizard_shown = true;
  app.settings_section = kNoSettingsSection;
  app.save_setup_progress();
}

}  // namespace brindlepot::app
