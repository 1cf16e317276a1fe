#include "app/interface/widgets/tray_explanation.h"

#include <imgui.h>

#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {

void draw_tray_explanation(Ui& ui, DesktopApp& app, WindowFrame& frame) {
  // The sentences wrap at the dialog's width instead of widening it.
  ImGui::PushTextWrapPos(0.0f);
  ui.label(
      "Closing this window keeps Velnor running beside the Windows clock. If its icon is hidden, open the small "
      "arrow beside the clock.");
  ui.label(
      "Click the tray icon to reopen Velnor. Right-click it to pause sharing or choose Quit Velnor to stop it "
      "completely.");
  ImGui::PopTextWrapPos();

  if (primary_button(ui, kHideInTrayButton)) {
    app.preferences.tray_explained = true;
    app.save_setup_progress();
    app.tray_dialog_shown = false;
    // Without an icon a hidden window could not be found again.
    if (app.tray && app.tray->icon_shown()) {
      app.window_hidden = true;
      frame.send(ViewportCommand::visible(false));
    }
  }
  if (secondary_button(ui, kKeepWindowOpenButton)) app.tray_dialog_shown = false;
}

}  // namespace brindlepot::app
