#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/base/clock.h"
#include "platform/display_metrics.h"
#include "platform/hooks/capture_state.h"

// The two independent ways the injector notices that Windows stopped applying its absolute moves
// (Windows reports no error when it does): the cursor it reads before each move, and the mouse
// hook's count of marked moves.
namespace brindlepot::platform {

// Evidence from the cursor: while Windows applies the moves, the cursor keeps moving or stands at
// the target. One that stays more than 2 px away and still (under 0.5 px between observations at
// most 100 ms apart) for 300 ms means the moves are not applied.
class PointerConfirmation {
 public:
  static constexpr double kTargetTolerance = 2.0;
  static constexpr double kStillness = 0.5;
  static constexpr std::chrono::milliseconds kLongestGap{100};
  static constexpr std::chrono::milliseconds kStallTime{300};

  // `now` counts from any fixed start; `cursor` was read just before the move towards `target`.
  // True when the moves are unconfirmed.
  bool observe(core::Duration now, ScreenPoint cursor, ScreenPoint target);
  // Back to knowing nothing, as after a successful direct placement.
  void reset() { *this = PointerConfirmation{}; }

 private:
  std::optional<ScreenPoint> last_cursor_;
  std::optional<core::Duration> stall_since_;
  std::optional<core::Duration> last_observed_;
};

// More absolute moves than this in a row without the hook seeing one of them is a stall.
inline constexpr std::uint64_t kStallThreshold = 24;

enum class InjectionStallVerdict : std::uint8_t { Fine, Stalled, Resumed };

// Notes one injected absolute move against the hook's count of marked moves and judges it.
// Resumed once, when the hook sees a marked move again after a stall. Single atomics without a
// lock: moves from two threads may at worst delay the verdict by one move.
InjectionStallVerdict note_injected_move(CaptureState& state);

// SendInput's absolute coordinate (0 to 65535) for a pixel of a display `side` pixels long:
// the pixel over max(side - 1, 1), rounded half away from zero; a non-number gives 0.
std::int32_t absolute_coordinate(double pixel, std::int32_t side);

}  // namespace brindlepot::platform
