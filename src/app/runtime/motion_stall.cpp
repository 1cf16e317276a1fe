#include "app/runtime/motion_stall.h"

#include "app/engine/control_state_groups.h"

namespace brindlepot::app {

namespace {

bool stalled(const std::optional<double>& age_ms) { return age_ms && *age_ms >= kMotionStallThresholdMs; }

}  // namespace

std::string_view motion_stall_stage_name(MotionStallStage stage) {
  switch (stage) {
    case MotionStallStage::NoArrivals: return "no_arrivals";
    case MotionStallStage::InjectionStalled: return "injection_stalled";
    case MotionStallStage::CaptureCallbacksStopped: return "capture_callbacks_stopped";
    case MotionStallStage::CaptureDiscarded: return "capture_discarded";
    case MotionStallStage::SendStalled: return "send_stalled";
  }
  return "unknown";
}

std::optional<MotionStallStage> motion_stall_stage(core::ControlState state, const core::MotionAges& ages,
                                                   bool callbacks_grew) {
  if (forwards_input(state)) {
    if (stalled(ages.since_capture_ms)) {
      return callbacks_grew ? MotionStallStage::CaptureDiscarded : MotionStallStage::CaptureCallbacksStopped;
    }
    if (stalled(ages.since_send_ms)) return MotionStallStage::SendStalled;
  } else if (shows_peer_motion(state)) {
    if (stalled(ages.since_arrival_ms)) return MotionStallStage::NoArrivals;
    if (stalled(ages.since_injection_ms)) return MotionStallStage::InjectionStalled;
  }
  return std::nullopt;
}

}  // namespace brindlepot::app
