#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/base/thread_spawner.h"
#include "platform/dictation_hud.h"
#include "platform/overlays/hud_command.h"
#include "platform/overlays/hud_placement.h"

namespace brindlepot::windows {

// The system DPI; 0 when the system cannot say.
std::uint32_t system_dpi();

// The primary monitor's work area; nothing when the query fails.
std::optional<platform::ScreenRect> primary_work_area();

// The body of a HUD window's thread: creates the window, then pumps its messages and shows each
// frame centred at the bottom of the work area, hiding it when told or when its display time
// (read from `clock`) has run out, until every sender is gone; then destroys the window.
struct HudWindow {
  static void run(core::Receiver<platform::HudCommand> commands, const core::Clock& clock);
};

// Starts a detached thread named `thread_name` running HudWindow::run and gives the HUD's sender,
// or the system's refusal to start the thread.
std::expected<std::shared_ptr<platform::HudSender>, std::error_code> spawn_hud_window(
    std::string thread_name, const core::ThreadSpawner& spawn_thread = core::system_thread_spawner(),
    const core::Clock& clock = core::system_clock());

// The dictation HUD of the Windows back-end, on its `velnor-dictation-hud` window. Dropping the
// last holder ends the window thread.
class WindowsDictationHud final : public platform::DictationHud {
 public:
  explicit WindowsDictationHud(std::shared_ptr<platform::HudSender> sender) : sender_(std::move(sender)) {}

  // The system DPI over 96, not a particular monitor's.
  float scale_factor() override;
  void show_frame(const platform::OverlayFrame& frame) override;
  void hide() override;

 private:
  std::shared_ptr<platform::HudSender> sender_;
};

}  // namespace brindlepot::windows
