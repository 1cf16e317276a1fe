#pragma once

// Helpers shared by the wizard, the home and settings pages and the top bar: titles, the
// emergency hint, the sharing badge, the arrangement card and the page header with its parts.
#include <optional>
#include <string_view>

#include "app/interface/art/status_illustration.h"
#include "app/interface/kit/paint.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;
enum class RuntimeStatus : std::uint8_t;

void page_title(Ui& ui, std::string_view title, std::string_view subtitle);
// A link-style text in the muted colour; true when clicked.
bool text_link(Ui& ui, std::string_view text);
void emergency_hint_row(Ui& ui);

// What the sharing badge shows: a word (or the "ON" lettering) in a colour, and a picture.
struct BadgeLook {
  std::string_view text;
  Rgb colour;
  bool on_lettering = false;
  IllustrationKind picture = IllustrationKind::Off;
  bool operator==(const BadgeLook&) const = default;
};
BadgeLook badge_look(bool paused, RuntimeStatus status);
void status_badge(DesktopApp& app, Ui& ui);

// The arrangement picture with the walking cat in its own card.
void arrangement_card(DesktopApp& app, Ui& ui, bool interactive);

// The header's compact form is for columns narrower than 560 points.
bool header_is_compact(float available_width);
void page_header(DesktopApp& app, Ui& ui, std::optional<std::string_view> page_label);
// The header row's parts: emblem, wordmark, the optional page label and the header switch.
void draw_header_row(Ui& ui, DesktopApp& app, bool compact, std::optional<std::string_view> page_label);
// The right-hand side of the header: the Home/Settings button and the badge (nothing on the wizard).
void draw_header_switch(DesktopApp& app, Ui& ui, std::optional<std::string_view> page_label);

// The home page's chips; `open_shortcuts` tells whether the Keyboard shortcuts chip was clicked.
void draw_overview_row(Ui& ui, DesktopApp& app, bool& open_shortcuts);
// The narrow footer: "Send feedback" and "Run setup again".
void draw_footer_links(Ui& ui, DesktopApp& app);
// What "Run setup again" does wherever it is offered: the wizard from its first step as a fresh
// visit, the settings page closed, the progress saved.
void run_setup_again(DesktopApp& app);

}  // namespace brindlepot::app
