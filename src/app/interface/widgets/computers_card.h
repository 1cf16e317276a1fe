#pragma once

// The computers card: the connection card in the standard card frame, and the connect rule for a
// computer chosen in it this frame. The home page, the setup wizard's Connect step and the
// Connection settings section draw it.
namespace brindlepot::app {

class Ui;
struct DesktopApp;

void draw_computers_card(Ui& ui, DesktopApp& app);

}  // namespace brindlepot::app
