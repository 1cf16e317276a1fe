#pragma once

// The card shown while the runtime has paused sharing for safety: the reason and a way to resume.
namespace brindlepot::app {

class Ui;
struct DesktopApp;

// Nothing unless a pause reason is set. "Resume sharing" is enabled only while connected, since
// resuming needs the other computer; it asks the runtime to resume.
void draw_safety_pause_card(Ui& ui, DesktopApp& app);

}  // namespace brindlepot::app
