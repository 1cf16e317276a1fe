#pragma once

// The body of the window that opens on the first close while the tray icon runs: where the
// program went, and the choice between hiding in the tray from now on and keeping the window.
#include <string_view>

namespace brindlepot::app {

class Ui;
class WindowFrame;
struct DesktopApp;

inline constexpr std::string_view kTrayExplanationTitle = "Velnor keeps sharing in the tray";
inline constexpr std::string_view kHideInTrayButton = "Got it — hide in tray";
inline constexpr std::string_view kKeepWindowOpenButton = "Keep window open";

// "Got it" remembers the choice (a failed save only sets the notice), closes the dialog and hides
// the window while the tray's icon is shown; "Keep window open" only closes the dialog.
void draw_tray_explanation(Ui& ui, DesktopApp& app, WindowFrame& frame);

}  // namespace brindlepot::app
