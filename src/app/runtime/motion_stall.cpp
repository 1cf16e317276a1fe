#include "app/runtime/motion_stall.h"

#include <array>

#include "app/engine/control_state_groups.h"
#include "core/base/named_choice.h"

namespace brindlepot::app {

namespace {

bool stalled(const std::optional<double>& age_ms) { return age_ms && *age_ms >= kMotionStallThresholdMs; }

}  // namespace

std::string_view motion_stall_stage_name(MotionStallStage stage) {
  static constexpr std::array<std::string_view, 5> kNames{
      "no_arrivals", "injection_stalled", "capture_callbacks_stopped", "capture_discarded", "send_stalled"};
  return core::name_in(kNames, stage, "unknown");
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
