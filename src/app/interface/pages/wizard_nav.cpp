/*
 * Draws the row first and acts afterwards: clicks are gathered in three flags and at most one is
 * followed, back before forward before later. Forward moves are left to `advance_setup_step`,
 * which may stay on the first step; the other two are applied and saved here.
 */
#include "app/interface/pages/wizard_nav.h"

#include "app/interface/kit/ui.h"
#include "app/interface/pages/setup_step_advance.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/page_widgets.h"

namespace brindlepot::app {

void draw_wizard_nav(Ui& ui, std::uint64_t step, DesktopApp& app, bool step_ready) {
  // False for the first and last steps, which therefore offer neither "Skip" nor "Finish later".
  const bool middle = step >= 1 && step < DesktopPreferences::kLastSetupStep;
  bool back = false;
  if (step > 0) {
    back = secondary_button(ui, kBackLabel);
    ui.same_line();
  }
  bool forward = false;
  if (step == 0) {
    forward = primary_button(ui, kLetsGoLabel);
  } else if (!middle) {
    forward = primary_button(ui, kFinishLabel);
  } else if (step_ready) {
    forward = primary_button(ui, kContinueLabel);
  } else {
    forward = secondary_button(ui, kSkipLabel);
  }
  bool later = false;
  if (middle) {
    ui.same_line(16);
    ui.begin_group();
    later = text_link(ui, kFinishLaterLabel);
    ui.end_group();
  }

  if (back) {
    // "Back" is drawn only above step 0, so the unsigned subtraction cannot wrap.
    app.preferences.setup_step = step - 1;
    app.save_setup_progress();
  } else if (forward) {
    advance_setup_step(app, step);
  } else if (later) {
    // The stored step stays as it is.
    app.setup_wizard_shown = false;
    app.save_setup_progress();
  }
}

}  // namespace brindlepot::app
