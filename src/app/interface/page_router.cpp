/*
 * Works out a centred column for a given width and fills it with the page that the app's state
 * selects.
 */
#include "app/interface/page_router.h"

#include <algorithm>
#include <cmath>

#include "app/interface/agreement_page.h"
#include "app/interface/desktop_app.h"
#include "app/interface/home_page.h"
#include "app/interface/setup_wizard.h"
#include "app/interface/ui.h"

namespace brindlepot::app {

// At 1000 points the column is 860 wide with an inset of 70; at 320 it is 288 with 16. Below 24
// points the width is 0 and the inset stays at 12.
PageColumn page_column(float available) {
  const float width = std::min(std::max(available - 32.0f, 0.0f), kMaxColumnWidth);
  return {std::max((available - width) * 0.5f, kMinColumnInset), width};
}

void PageRouter::show(DesktopApp& app, Ui& ui, WindowFrame& frame) const {
  ui.space(28);
  // The agreement comes first, whatever the settings say.
  if (!app.agreement_accepted) {
    AgreementPage{}.show(app, ui, frame);
  } else if (app.setup_wizard_shown || !app.settings) {
    SetupWizard{}.show(app, ui);
  } else {
    HomePage{}.show(app, ui);
  }
  ui.space(24);
}

void draw_page_column(DesktopApp& app, Ui& ui, WindowFrame& frame, float inset, float column_width) {
  // An inset of 70.01 becomes 70, the nearest 1/32.
  ui.space_x(std::round(inset * 32.0f) / 32.0f);
  ui.begin_column(column_width);
  PageRouter{}.show(app, ui, frame);
  ui.end_column();
}

}  // namespace brindlepot::app
