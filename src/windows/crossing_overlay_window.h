#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <system_error>
#include <variant>

#include "core/base/channel.h"
#include "core/base/thread_spawner.h"
#include "platform/crossing_overlay.h"
#include "platform/overlay_frame.h"

namespace brindlepot::windows {

struct RibbonFrame {
  platform::OverlayFrame frame;
};
struct RibbonHide {};
using RibbonCommand = std::variant<RibbonFrame, RibbonHide>;

// The body of the ribbon window's thread: creates the window, then pumps its messages and
// paints or hides as told, in order, until every sender is gone; then destroys the window.
struct RibbonWindow {
  static void run(core::Receiver<RibbonCommand> commands);
};

// Starts a detached `velnor-crossing-overlay` thread running RibbonWindow::run and gives the
// sending end of its channel, or the system's refusal to start the thread.
std::expected<core::Sender<RibbonCommand>, std::error_code> spawn_crossing_overlay(
    const core::ThreadSpawner& spawn_thread = core::system_thread_spawner());

// The crossing overlay of the Windows back-end. Frames are copied on the caller's thread and sends
// never wait: a frame that finds eight already waiting is dropped and counted, a hide always
// queues. Dropping the last holder ends the window thread.
class WindowsCrossingOverlay final : public platform::CrossingOverlay {
 public:
  explicit WindowsCrossingOverlay(core::Sender<RibbonCommand> sender) : sender_(std::move(sender)) {}

  void show_frame(const platform::OverlayFrame& frame) override;
  void hide() override;

 private:
  core::Sender<RibbonCommand> sender_;
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace brindlepot::windows
