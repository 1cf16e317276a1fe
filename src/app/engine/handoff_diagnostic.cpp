#include "app/engine/handoff_diagnostic.h"

#include <array>

namespace brindlepot::app {

namespace {

constexpr std::array<std::string_view, 2> kDirectionNames{"outbound", "inbound"};
constexpr std::array<std::string_view, 7> kPhaseNames{"leave_sent",    "leave_received",         "entry_warp_completed",
                                                      "enter_sent",    "resume_local_completed", "first_local_motion",
                                                      "enter_received"};

}  // namespace

std::string_view handoff_direction_name(HandoffDirection direction) {
  const auto index = static_cast<std::size_t>(direction);
  return index < kDirectionNames.size() ? kDirectionNames[index] : std::string_view("invalid");
}

std::string_view handoff_phase_name(HandoffPhase phase) {
  const auto index = static_cast<std::size_t>(phase);
  return index < kPhaseNames.size() ? kPhaseNames[index] : std::string_view("invalid");
}

}  // namespace brindlepot::app
