#include "platform/hooks/capture_switch.h"

#include <cmath>

namespace brindlepot::platform {

PlatformResult<> switch_capture(CaptureState& state, CaptureStats& stats, bool on, const CaptureDesktop& desktop) {
  if (!on) {
    stats.suppressing.store(false);
    state.lease.disarm();
    state.capturing.store(false);
    return {};
  }
  auto fail = [&state, &stats](PlatformError error) -> PlatformResult<> {
    state.capturing.store(false);
    state.lease.disarm();
    stats.suppressing.store(false);
    return std::unexpected(std::move(error));
  };
  if (!desktop.input_desktop_is_default()) return fail(PlatformError::rejected(std::string(kDesktopLockedText)));
  state.lease.arm();
  auto cursor = desktop.cursor();
  if (!cursor) return fail(std::move(cursor.error()));
  state.park_point.store(*cursor);
  state.last_position.store(*cursor);
  state.position_known.store(true);
  state.recenter_warned.store(false);
  state.capturing.store(true);
  if (!state.raw_input_active.load()) {
    auto display = desktop.display();
    if (!display) return fail(std::move(display.error()));
    const PixelPoint park{to_pixel(std::floor(display->width * 0.5)), to_pixel(std::floor(display->height * 0.5))};
    state.park_point.store(park);
    state.last_position.store(park);
    if (auto parked = desktop.park_cursor(park); !parked) return fail(std::move(parked.error()));
  }
  stats.suppressing.store(true);
  return {};
}

void forget_hook_state(CaptureState& state) {
  state.capturing.store(false);
  state.raw_input_active.store(false);
  state.raw_key_count.store(0);
  state.hook_key_count.store(0);
  state.pressed_keys.clear();
}

}  // namespace brindlepot::platform
