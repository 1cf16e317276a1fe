#include "platform/overlays/hud_command.h"

#include "platform/overlays/overlay_channel.h"

namespace brindlepot::platform {

void send_hud_command(HudSender& sender, HudCommand command) {
  const bool must_arrive = std::holds_alternative<HudHide>(command);
  std::lock_guard lock(sender.mutex_);
  send_overlay_command(sender.sender_, std::move(command), must_arrive, sender.log_target_, sender.dropped_);
}

}  // namespace brindlepot::platform
