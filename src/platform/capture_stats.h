#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>

namespace brindlepot::platform {

// A plain copy of CaptureStats, read field by field.
struct CaptureStatsSnapshot {
  std::uint64_t callbacks = 0;
  std::uint64_t motion_callbacks = 0;
  std::uint64_t motion_dispatched = 0;
  std::uint64_t motion_zero_delta = 0;
  std::uint64_t motion_swallowed_as_warp = 0;
  std::uint64_t input_callbacks = 0;
  std::uint64_t input_dispatched = 0;
  std::uint64_t suppression_recoveries = 0;
  std::uint64_t peer_input_received = 0;
  std::uint64_t peer_input_injected = 0;
  std::uint64_t peer_input_unmapped = 0;
  std::uint64_t injection_rejected = 0;
  std::uint64_t injection_unconfirmed = 0;
  std::uint64_t injection_recovered = 0;
  std::uint64_t injection_fallback = 0;
  std::uint64_t injection_drag_blocked = 0;
  std::uint64_t injection_fallback_failed = 0;
  std::uint64_t tap_recoveries = 0;
  bool suppressing = false;

  static constexpr std::size_t kCounterCount = 18;
  // The counters with their keys, in the fixed order the motion trace writes them (the
  // `suppressing` flag follows them there).
  std::array<std::pair<std::string_view, std::uint64_t>, kCounterCount> counters() const;

  bool operator==(const CaptureStatsSnapshot&) const = default;
};

// The capture and injection counters and the suppressing flag. Each field is its own atomic,
// bumped without ordering; readers get a snapshot that may mix moments, which the stall check and
// the trace accept. On Windows one block serves the whole process; a mock adapter keeps its own.
// Nothing resets it.
struct CaptureStats {
  using Counter = std::atomic<std::uint64_t>;

  Counter callbacks{0};
  Counter motion_callbacks{0};
  Counter motion_dispatched{0};
  Counter motion_zero_delta{0};
  Counter motion_swallowed_as_warp{0};
  Counter input_callbacks{0};
  Counter input_dispatched{0};
  Counter suppression_recoveries{0};
  Counter peer_input_received{0};
  Counter peer_input_injected{0};
  Counter peer_input_unmapped{0};
  Counter injection_rejected{0};
  Counter injection_unconfirmed{0};
  Counter injection_recovered{0};
  Counter injection_fallback{0};
  Counter injection_drag_blocked{0};
  Counter injection_fallback_failed{0};
  Counter tap_recoveries{0};
  std::atomic<bool> suppressing{false};

  static void bump(Counter& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

  CaptureStatsSnapshot snapshot() const;
};

}  // namespace brindlepot::platform
