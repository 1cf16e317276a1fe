#pragma once

// The page after setup: home with its cards and footer, or the settings page while a section is
// open. The settings page is stacked in narrow columns and side by side from 620 points; the
// home footer is one row from 640 points.
#include <cstdint>
#include <string_view>

namespace brindlepot::app {

class Ui;
struct DesktopApp;
enum class SettingsSection : std::uint8_t;

inline constexpr std::string_view kSettingsPageLabel = "settings";
inline constexpr float kWideSettingsWidth = 620;
inline constexpr float kWideFooterWidth = 640;
inline constexpr std::string_view kTurnOnButton = "Turn Velnor on";
inline constexpr std::string_view kScreensCardHeading = "Your screens";

// "Your screens": heading with the push-through hint, the arrangement picker and its explanation.
void draw_screens_card(Ui& ui, DesktopApp& app);

// One section in its card: heading, scope badge and body.
void draw_section_card(DesktopApp& app, Ui& ui, SettingsSection section);
// The section list in its 196-point column, a 12-point gap and the section card.
void draw_settings_frame(DesktopApp& app, Ui& ui);
// "Run setup again", "Send feedback" and the emergency hint in one row.
void draw_home_footer(DesktopApp& app, Ui& ui);

struct HomePage {
  void show(DesktopApp& app, Ui& ui) const;
};

}  // namespace brindlepot::app
