#include "app/engine/handoff_diagnostic.h"

#include <array>

#include "core/base/named_choice.h"

namespace brindlepot::app {

namespace {

constexpr std::array<std::string_view, 2> kDirectionNames{"outbound", "inbound"};
constexpr std::array<std::string_view, 7> kPhaseNames{"leave_sent",    "leave_received",         "entry_warp_completed",
                                                      "enter_sent",    "resume_local_completed", "first_local_motion",
                                                      "enter_received"};

}  // namespace

std::string_view handoff_direction_name(HandoffDirection direction) {
  return core::name_in(kDirectionNames, direction, "invalid");
}

std::string_view handoff_phase_name(HandoffPhase phase) {
  return core::name_in(kPhaseNames, phase, "invalid");
}

}  // namespace brindlepot::app
