#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/base/channel.h"
#include "core/base/clock.h"
#include "platform/overlay_frame.h"

namespace brindlepot::platform {

// What a HUD window is told. A shown frame's own origin is ignored: the window places it.
struct HudShow {
  OverlayFrame frame;
  std::optional<core::Duration> display_for;  // none: until the next Hide
};
struct HudHide {};
using HudCommand = std::variant<HudShow, HudHide>;

// The sending end of one HUD window's channel, shared by that HUD's holders. `log_target` names
// the HUD in the record of frames dropped because its window fell behind.
class HudSender {
 public:
  HudSender(core::Sender<HudCommand> sender, std::string log_target)
      : sender_(std::move(sender)), log_target_(std::move(log_target)) {}

 private:
  friend void send_hud_command(HudSender& sender, HudCommand command);

  std::mutex mutex_;
  core::Sender<HudCommand> sender_;
  std::string log_target_;
  std::atomic<std::uint64_t> dropped_{0};
};

// Every send to a HUD goes through here, under the sender's lock, and never waits for the window:
// a Show that finds the channel full is freed and counted, a Hide always queues, and a send to a
// window thread that has ended is ignored.
void send_hud_command(HudSender& sender, HudCommand command);

}  // namespace brindlepot::platform
