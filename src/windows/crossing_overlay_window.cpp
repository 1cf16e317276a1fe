#include "windows/crossing_overlay_window.h"

#include <chrono>

#include "core/base/log.h"
#include "platform/overlays/overlay_channel.h"
#include "windows/overlay_window.h"

namespace brindlepot::windows {
namespace {

constexpr std::string_view kTarget = "brindlepot_windows::overlay";
constexpr std::chrono::milliseconds kPumpInterval{8};

// The window could not be made: take and free every command so senders never notice.
void discard_until_closed(core::Receiver<RibbonCommand>& commands) {
  while (commands.recv()) {
  }
}

}  // namespace

void RibbonWindow::run(core::Receiver<RibbonCommand> commands) {
  std::optional<OverlayWindow> window = create_overlay_window();
  if (!window) {
    core::log::warn(kTarget, "the Windows crossing overlay could not be created; effect disabled");
    discard_until_closed(commands);
    return;
  }
  for (;;) {
    pump_thread_messages();
    auto command = commands.recv_for(kPumpInterval);
    if (!command) {
      if (command.error() == core::RecvError::Closed) break;
      continue;
    }
    if (auto* frame = std::get_if<RibbonFrame>(&*command)) {
      if (!paint_layered_frame(*window, frame->frame)) {
        core::log::debug(kTarget, "UpdateLayeredWindow rejected a crossing frame");
      }
    } else {
      hide_overlay_window(*window);
    }
  }
  DestroyWindow(window->window);
}

std::expected<core::Sender<RibbonCommand>, std::error_code> spawn_crossing_overlay(
    const core::ThreadSpawner& spawn_thread) {
  auto [sender, receiver] = platform::make_overlay_channel<RibbonCommand>();
  auto thread = spawn_thread("velnor-crossing-overlay",
                             [commands = std::move(receiver)]() mutable { RibbonWindow::run(std::move(commands)); });
  if (!thread) return std::unexpected(thread.error());
  thread->detach();
  return std::move(sender);
}

void WindowsCrossingOverlay::show_frame(const platform::OverlayFrame& frame) {
  platform::send_overlay_command(sender_, RibbonCommand{RibbonFrame{frame}}, false, kTarget, dropped_);
}

void WindowsCrossingOverlay::hide() {
  platform::send_overlay_command(sender_, RibbonCommand{RibbonHide{}}, true, kTarget, dropped_);
}

}  // namespace brindlepot::windows
