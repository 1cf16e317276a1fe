#pragma once

// The one page the main window shows each frame: the agreement until it is accepted, then the
// setup wizard while it is asked for or there are no settings, then home (or the settings page
// while a section is open). The content column around it is draw_content_column's.
namespace brindlepot::app {

class Ui;
class WindowFrame;
struct DesktopApp;

struct PageRouter {
  // Draws the current page inside the column the caller opened.
  void show(DesktopApp& app, Ui& ui, WindowFrame& frame) const;
};

// The content column holding the router.
void draw_routed_column(DesktopApp& app, Ui& ui, WindowFrame& frame);

}  // namespace brindlepot::app
