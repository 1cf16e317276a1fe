#include "windows/hud_window.h"

#include <windows.h>

#include <chrono>

#include "core/base/log.h"
#include "core/base/overloaded.h"
#include "platform/overlays/overlay_channel.h"
#include "windows/overlay_window.h"

namespace brindlepot::windows {
namespace {

constexpr std::string_view kTarget = "brindlepot_windows::level_hud";
constexpr std::chrono::milliseconds kPumpInterval{16};

// One HUD window's state on its own thread.
class HudWindowState {
 public:
  HudWindowState(OverlayWindow window, const core::Clock& clock) : window_(window), clock_(clock) {}

  void show(platform::HudShow& show) {
    const platform::HudPosition at = platform::place_hud(primary_work_area(), system_dpi(), show.frame.width,
                                                         show.frame.height);
    show.frame.x = at.x;
    show.frame.y = at.y;
    // The display time counts from when the Show is taken, read before painting: whoever sees the
    // new frame on screen knows its deadline is already set. A failed paint keeps the window's look
    // and its deadline.
    const core::Instant taken_at = clock_.now();
    if (!paint_layered_frame(window_, show.frame)) return;
    deadline_.reset();
    if (show.display_for) deadline_ = taken_at + *show.display_for;
  }

  void hide() {
    hide_overlay_window(window_);
    deadline_.reset();
  }

  void check_deadline() {
    if (!deadline_ || clock_.now() < *deadline_) return;
    deadline_.reset();
    hide_overlay_window(window_);
  }

  HWND handle() const { return window_.window; }

 private:
  OverlayWindow window_;
  const core::Clock& clock_;
  std::optional<core::Instant> deadline_;
};

}  // namespace

std::uint32_t system_dpi() { return GetDpiForSystem(); }

std::optional<platform::ScreenRect> primary_work_area() {
  RECT area{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) == FALSE) return std::nullopt;
  return platform::ScreenRect{area.left, area.top, area.right, area.bottom};
}

void HudWindow::run(core::Receiver<platform::HudCommand> commands, const core::Clock& clock) {
  std::optional<OverlayWindow> window = create_overlay_window();
  if (!window) {
    core::log::warn(kTarget, "a status indicator window could not be created");
    while (commands.recv()) {
    }
    return;
  }
  HudWindowState state(*window, clock);
  for (;;) {
    pump_thread_messages();
    auto command = commands.recv_for(kPumpInterval);
    if (!command) {
      if (command.error() == core::RecvError::Closed) break;
      state.check_deadline();
      continue;
    }
    std::visit(core::Overloaded{[&](platform::HudShow& show) {
                                  state.show(show);
                                  state.check_deadline();
                                },
                                [&](platform::HudHide&) { state.hide(); }},
               *command);
  }
  DestroyWindow(state.handle());
}

std::expected<std::shared_ptr<platform::HudSender>, std::error_code> spawn_hud_window(
    std::string thread_name, const core::ThreadSpawner& spawn_thread, const core::Clock& clock) {
  auto [sender, receiver] = platform::make_overlay_channel<platform::HudCommand>();
  auto thread = spawn_thread(std::move(thread_name), [commands = std::move(receiver), &clock]() mutable {
    HudWindow::run(std::move(commands), clock);
  });
  if (!thread) return std::unexpected(thread.error());
  thread->detach();
  return std::make_shared<platform::HudSender>(std::move(sender), std::string(kTarget));
}

float WindowsDictationHud::scale_factor() { return platform::hud_display_scale(system_dpi()); }

void WindowsDictationHud::show_frame(const platform::OverlayFrame& frame) {
  platform::send_hud_command(*sender_, platform::HudShow{frame, std::nullopt});
}

void WindowsDictationHud::hide() { platform::send_hud_command(*sender_, platform::HudHide{}); }

}  // namespace brindlepot::windows
