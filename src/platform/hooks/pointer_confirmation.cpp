#include "platform/hooks/pointer_confirmation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brindlepot::platform {

bool PointerConfirmation::observe(core::Duration now, ScreenPoint cursor, ScreenPoint target) {
  const bool moved = !last_cursor_ || std::abs(last_cursor_->x - cursor.x) >= kStillness ||
                     std::abs(last_cursor_->y - cursor.y) >= kStillness;
  const bool at_target =
      std::abs(cursor.x - target.x) <= kTargetTolerance && std::abs(cursor.y - target.y) <= kTargetTolerance;
  if (!last_observed_) {
    stall_since_ = now;
  } else {
    const core::Duration gap = std::max(now - *last_observed_, core::Duration::zero());
    if (gap > kLongestGap || moved || at_target || !stall_since_) stall_since_ = now;
  }
  last_cursor_ = cursor;
  last_observed_ = now;
  if (at_target) return false;
  return now - *stall_since_ >= kStallTime;
}

InjectionStallVerdict note_injected_move(CaptureState& state) {
  const std::uint64_t unseen_before = state.injections_unseen.fetch_add(1, std::memory_order_relaxed);
  const std::uint64_t seen = state.marked_moves_seen.load(std::memory_order_relaxed);
  const std::uint64_t previous = state.marked_moves_snapshot.exchange(seen, std::memory_order_relaxed);
  if (seen != previous) {
    state.injections_unseen.store(0, std::memory_order_relaxed);
    return state.injection_stalled.exchange(false) ? InjectionStallVerdict::Resumed : InjectionStallVerdict::Fine;
  }
  if (state.injection_stalled.load() || unseen_before + 1 > kStallThreshold) {
    state.injection_stalled.store(true);
    return InjectionStallVerdict::Stalled;
  }
  return InjectionStallVerdict::Fine;
}

std::int32_t absolute_coordinate(double pixel, std::int32_t side) {
  if (std::isnan(pixel)) return 0;
  const double divisor = std::max(static_cast<double>(side) - 1.0, 1.0);
  const double scaled = std::round(std::min(pixel, divisor) * 65535.0 / divisor);
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(scaled, kMin, kMax));
}

}  // namespace brindlepot::platform
