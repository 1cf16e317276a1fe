#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/base/clock.h"
#include "core/input/modifier_set.h"
#include "platform/hooks/intercepted_keys.h"
#include "platform/hooks/pressed_keys.h"
#include "platform/hooks/safety_lease.h"

namespace brindlepot::platform {

// The log target of the Windows back-end, whose decisions live here and in src/windows.
inline constexpr std::string_view kImpLogTarget = "brindlepot_windows::imp";

// A cursor position in whole pixels, as the system reports and places the cursor.
struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Two atomics, each stored on its own: readers may see one coordinate newer than the other for a
// moment, which the motion deltas tolerate.
class AtomicPixelPoint {
 public:
  PixelPoint load() const { return {x_.load(), y_.load()}; }
  void store(PixelPoint point) {
    x_.store(point.x);
    y_.store(point.y);
  }

 private:
  std::atomic<std::int32_t> x_{0};
  std::atomic<std::int32_t> y_{0};
};

// A coordinate as the cursor takes it: rounded toward zero, clamped to 32 bits, a non-number 0.
std::int32_t to_pixel(double coordinate);

// What the hook procedures, the lease watchdog, the capture operations and the injector share.
// Every field is its own atomic (or locked key set): no two are updated together. The Windows
// back-end keeps one per process beside its hook handles; a mock adapter keeps its own.
struct CaptureState {
  explicit CaptureState(const core::Clock& clock) : lease(clock) {}

  SafetyLease lease;
  // Local input is suppressed.
  std::atomic<bool> capturing{false};
  // Raw input reports keys (and, while capturing, motion); the hooks still decide swallowing.
  std::atomic<bool> raw_input_active{false};
  std::atomic<core::ModifierSet> modifiers{0};
  // The emergency chord's Escape went down and has not been released.
  std::atomic<bool> emergency_latch{false};
  // The keyboard hook swallowed the last Escape event as the chord's; raw input, which sees the
  // same event after the hook, must not report it as a key either.
  std::atomic<bool> chord_escape_swallowed{false};
  AtomicPixelPoint last_position;
  std::atomic<bool> position_known{false};
  // Where the local cursor is held while capturing.
  AtomicPixelPoint park_point;
  // The recenter warning was given during this capture.
  std::atomic<bool> recenter_warned{false};
  // Bit (1 << button number) per mouse button pressed by the injector and not yet released.
  std::atomic<std::uint32_t> injected_buttons{0};
  // Key events seen by the keyboard hook and by raw input; the hook has been removed by the
  // system when it saw fewer.
  std::atomic<std::uint64_t> hook_key_count{0};
  std::atomic<std::uint64_t> raw_key_count{0};
  // Moves of our own injector that reached the mouse hook: the evidence that the system applies
  // injected motion.
  std::atomic<std::uint64_t> marked_moves_seen{0};
  // Absolute moves injected since the mouse hook last saw one of ours.
  std::atomic<std::uint64_t> injections_unseen{0};
  // marked_moves_seen as the previous injected move found it.
  std::atomic<std::uint64_t> marked_moves_snapshot{0};
  // Windows stopped applying injected motion; cleared by the first marked move the hook sees.
  std::atomic<bool> injection_stalled{false};
  PressedKeys pressed_keys;
  InterceptedKeys intercepted_keys;
};

}  // namespace brindlepot::platform
