#pragma once

// The sections of the settings page that serve the program itself rather than the shared
// settings: General, Send feedback and About. Drawn by show_settings_section.
namespace brindlepot::app {

class Ui;
struct DesktopApp;

void show_general_section(DesktopApp& app, Ui& ui);
void show_send_feedback_section(DesktopApp& app, Ui& ui);
void show_about_section(DesktopApp& app, Ui& ui);

// Saves the diagnostics archive, shows it in the file manager and says so in the notice; a
// failure puts its whole error chain in the notice instead.
void export_diagnostics_from_settings(DesktopApp& app);

}  // namespace brindlepot::app
