#include "platform/overlays/overlay_channel.h"

#include "core/base/log.h"

namespace brindlepot::platform {

void note_dropped_overlay_frame(std::string_view target, std::atomic<std::uint64_t>& dropped) {
  const std::uint64_t total = dropped.fetch_add(1, std::memory_order_relaxed) + 1;
  core::log::debug(target, "an overlay window is behind; a frame was dropped", {{"dropped_frames", total}});
}

}  // namespace brindlepot::platform
