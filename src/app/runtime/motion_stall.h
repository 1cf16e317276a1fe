#pragma once

#include <optional>
#include <string_view>

#include "app/runtime/runtime_state.h"
#include "core/base/control_state.h"
#include "core/control/telemetry.h"

namespace brindlepot::app {

// An age at least this old means the pointer's motion stopped flowing at that stage.
inline constexpr double kMotionStallThresholdMs = 750.0;

// "no_arrivals", "injection_stalled", "capture_callbacks_stopped", "capture_discarded",
// "send_stalled".
std::string_view motion_stall_stage_name(MotionStallStage stage);

// Where motion stalls, judged from the side this computer plays: while it sends (remote or
// transitioning there) capture and send ages, while it receives arrival and injection ages.
// `callbacks_grew`: the capture hook was called since the last check. An absent age never
// indicates a stall.
std::optional<MotionStallStage> motion_stall_stage(core::ControlState state, const core::MotionAges& ages,
                                                   bool callbacks_grew);

}  // namespace brindlepot::app
