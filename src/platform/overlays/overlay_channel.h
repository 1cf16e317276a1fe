#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/channel.h"

namespace brindlepot::platform {

// At most this many commands wait for a ribbon or HUD window: a window thread that falls behind
// would otherwise hold every frame ever sent (a ribbon frame may be 256 MiB).
inline constexpr std::size_t kOverlayChannelCapacity = 8;

// A channel of that capacity.
template <class Command>
auto make_overlay_channel() {
  return core::make_channel<Command>(kOverlayChannelCapacity);
}

// Counts a frame that found its window's channel full and logs the running total at debug level.
void note_dropped_overlay_frame(std::string_view target, std::atomic<std::uint64_t>& dropped);

// Sends without ever waiting for the window thread. A frame (`must_arrive` false) that does not
// fit is freed at once and counted; a hide (`must_arrive` true) is queued whatever the capacity,
// so it is never lost. A send to a window thread that has ended is ignored.
template <class Command>
void send_overlay_command(core::Sender<Command>& sender, Command&& command, bool must_arrive,
                          std::string_view target, std::atomic<std::uint64_t>& dropped) {
  if (must_arrive) {
    (void)sender.send_forced(std::move(command));
    return;
  }
  const auto sent = sender.try_send(std::move(command));
  if (!sent && sent.error() == core::SendError::Full) note_dropped_overlay_frame(target, dropped);
}

}  // namespace brindlepot::platform
