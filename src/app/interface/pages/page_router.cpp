/*
 * Picks the page for the frame from the app's state and draws it inside the content column.
 */
#include "app/interface/pages/page_router.h"

#include "app/interface/kit/ui.h"
#include "app/interface/pages/agreement_page.h"
#include "app/interface/pages/home_page.h"
#include "app/interface/pages/setup_wizard.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/status_chips.h"

namespace brindlepot::app {

void PageRouter::show(DesktopApp& app, Ui& ui, WindowFrame& frame) const {
  ui.space(28);
  // The agreement comes first, whatever the settings say.
  if (!app.agreement_accepted) {
    // This page alone is given the window frame, because its exit button sends a Close command.
    AgreementPage{}.show(app, ui, frame);
  } else if (app.setup_wizard_shown || !app.settings) {
    // Missing settings lead here too, so HomePage is reached only when settings exist.
    SetupWizard{}.show(app, ui);
  } else {
    HomePage{}.show(app, ui);
  }
  ui.space(24);
}

void draw_routed_column(DesktopApp& app, Ui& ui, WindowFrame& frame) {
  draw_content_column(ui, [&](Ui& inner) { PageRouter{}.show(app, inner, frame); });
}

}  // namespace brindlepot::app
