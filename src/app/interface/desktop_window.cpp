#include "app/interface/desktop_window.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "core/base/app_version.h"
#include "core/base/log.h"
#include "platform/tray.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kIdleRepaint = 100ms;

}  // namespace

void DesktopWindow::logic(WindowFrame& frame) {
  DesktopApp& app = *app_;
  if (app.tray) {
    while (auto command = app.tray->commands().try_recv()) {
      core::log::info(kGuiMainLogTarget, "tray command", {{"command", platform::tray_command_name(*command)}});
      if (*command == platform::TrayCommand::Open) {
        app.window_hidden = false;
        frame.send(ViewportCommand::visible(true));
        frame.send(ViewportCommand::focus());
      } else if (*command == platform::TrayCommand::Quit) {
        app.quitting = true;
        app.stop_runtime();
        app.stop_discovery();
        frame.send(ViewportCommand::close());
      }
    }
  }
  app.run_pending_start();
  frame.request_repaint_after(kIdleRepaint);
}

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
