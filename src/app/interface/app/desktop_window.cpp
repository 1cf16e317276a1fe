#include "app/interface/app/desktop_window.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "core/base/app_version.h"

namespace brindlepot::app {
void DesktopWindow::logic(WindowFrame& frame) { app_->logic(frame); }

void DesktopWindow::draw(WindowFrame& frame) {
  ui_.begin_frame();
  app_->ui(ui_, frame);
  // Animations ask the facade for frames sooner than the step's own repaint.
  if (const std::optional<double> after = ui_.repaint_after()) {
    frame.request_repaint_after(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(std::max(*after, 0.0))));
  }
}

std::string window_title() { return "Velnor " + std::string(core::kAppVersion); }

}  // namespace brindlepot::app
