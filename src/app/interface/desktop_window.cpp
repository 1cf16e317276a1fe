/*
 * Runs the window's per-frame work: logic handles tray commands and any pending start, and draw
 * paints the bare panel. Both ask for another frame, so the loop keeps turning without input.
 */
#include "app/interface/desktop_window.h"

#include <imgui.h>

#include <optional>
#include <string>

#include "core/base/app_version.h"
#include "core/base/log.h"
#include "platform/tray.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// About ten frames a second when idle, which also bounds how long a tray command waits for logic
// to poll it.
constexpr std::chrono::milliseconds kIdleRepaint = 100ms;

}  // namespace

void DesktopWindow::logic(WindowFrame& frame) {
  DesktopApp& app = *app_;
  if (app.tray) {
    // Empties the queue, so several commands that arrived between two frames are handled in order
    // within this one.
    while (auto command = app.tray->commands().try_recv()) {
      core::log::info(kGuiMainLogTarget, "tray command", {{"command", platform::tray_command_name(*command)}});
      if (*command == platform::TrayCommand::Open) {
        app.window_hidden = false;
        frame.send(ViewportCommand::visible(true));
        frame.send(ViewportCommand::focus());
      } else if (*command == platform::TrayCommand::Quit) {
        app.quit(frame);
      }
    }
  }
  app.run_pending_start();
  frame.request_repaint_after(kIdleRepaint);
}

void DesktopWindow::draw(WindowFrame& frame) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), size, IM_COL32(kPanelColour[0], kPanelColour[1], kPanelColour[2], 255));
  frame.request_repaint_after(kIdleRepaint);
}

std::string window_title() { return "Velnor " + std::string(core::kAppVersion); }

}  // namespace brindlepot::app
