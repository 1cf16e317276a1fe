#include "platform/capture_stats.h"

namespace brindlepot::platform {

namespace {

std::uint64_t read(const CaptureStats::Counter& counter) { return counter.load(std::memory_order_relaxed); }

}  // namespace

CaptureStatsSnapshot CaptureStats::snapshot() const {
  CaptureStatsSnapshot s;
  s.callbacks = read(callbacks);
  s.motion_callbacks = read(motion_callbacks);
  s.motion_dispatched = read(motion_dispatched);
  s.motion_zero_delta = read(motion_zero_delta);
  s.motion_swallowed_as_warp = read(motion_swallowed_as_warp);
  s.input_callbacks = read(input_callbacks);
  s.input_dispatched = read(input_dispatched);
  s.suppression_recoveries = read(suppression_recoveries);
  s.peer_input_received = read(peer_input_received);
  s.peer_input_injected = read(peer_input_injected);
  s.peer_input_unmapped = read(peer_input_unmapped);
  s.injection_rejected = read(injection_rejected);
  s.injection_unconfirmed = read(injection_unconfirmed);
  s.injection_recovered = read(injection_recovered);
  s.injection_fallback = read(injection_fallback);
  s.injection_drag_blocked = read(injection_drag_blocked);
  s.injection_fallback_failed = read(injection_fallback_failed);
  s.tap_recoveries = read(tap_recoveries);
  s.suppressing = suppressing.load(std::memory_order_relaxed);
  return s;
}

std::array<std::pair<std::string_view, std::uint64_t>, CaptureStatsSnapshot::kCounterCount>
CaptureStatsSnapshot::counters() const {
  return {{
      {"callbacks", callbacks},
      {"motion_callbacks", motion_callbacks},
      {"motion_dispatched", motion_dispatched},
      {"motion_zero_delta", motion_zero_delta},
      {"motion_swallowed_as_warp", motion_swallowed_as_warp},
      {"input_callbacks", input_callbacks},
      {"input_dispatched", input_dispatched},
      {"suppression_recoveries", suppression_recoveries},
      {"peer_input_received", peer_input_received},
      {"peer_input_injected", peer_input_injected},
      {"peer_input_unmapped", peer_input_unmapped},
      {"injection_rejected", injection_rejected},
      {"injection_unconfirmed", injection_unconfirmed},
      {"injection_recovered", injection_recovered},
      {"injection_fallback", injection_fallback},
      {"injection_drag_blocked", injection_drag_blocked},
      {"injection_fallback_failed", injection_fallback_failed},
      {"tap_recoveries", tap_recoveries},
  }};
}

}  // namespace brindlepot::platform
