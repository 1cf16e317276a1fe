#pragma once

// The main window's column and the one page it shows each frame: the agreement until it is
// accepted, then the setup wizard while it is asked for or there are no settings, then home (or
// the settings page while a section is open).
namespace brindlepot::app {

class Ui;
class WindowFrame;
struct DesktopApp;

inline constexpr float kMaxColumnWidth = 860;
inline constexpr float kMinColumnInset = 12;

// Where the page column sits in a scroll area `available` points wide.
struct PageColumn {
  float inset = 0;
  float width = 0;
  bool operator==(const PageColumn&) const = default;
};
PageColumn page_column(float available);

struct PageRouter {
  // Draws the current page inside the column the caller opened.
  void show(DesktopApp& app, Ui& ui, WindowFrame& frame) const;
};

// The inset (rounded to 1/32 point) and a top-down column holding the router.
void draw_page_column(DesktopApp& app, Ui& ui, WindowFrame& frame, float inset, float column_width);

}  // namespace brindlepot::app
