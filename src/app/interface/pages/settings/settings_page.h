#pragma once

// The settings page: the list of sections and the content of the open one. The page keeps no
// state of its own; it edits DesktopApp's settings and saves them after every accepted change.
#include <cstdint>

#include "app/interface/state/settings_section.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

inline constexpr float kSectionListWidth = 196;

// One row per section, at least 196 × 40 points; the selected one in the accent colour on its own
// fill. A click opens that section.
void show_settings_section_list(DesktopApp& app, Ui& ui, std::uint8_t selected);

// The content of one section; only "Finish setup first." while there are no settings.
void show_settings_section(DesktopApp& app, Ui& ui, SettingsSection section);

// The section buttons of the narrow settings page, in the list's look, as a row that wraps where
// the next button would pass the region's right edge.
void draw_settings_nav_row(Ui& ui, DesktopApp& app);

// The body of a section: a fixed width, its heading, 12 points and the content.
void draw_settings_body(Ui& ui, SettingsSection section, DesktopApp& app);
// The title at 22 points and, for the sections both computers share, the
// "Applies to both computers" badge beside it.
void draw_section_heading(Ui& ui, SettingsSection section);

}  // namespace brindlepot::app
