#include "core/base/control_state.h"

#include <array>
#include <ostream>

#include "core/base/named_choice.h"

namespace brindlepot::core {

namespace {

constexpr std::array<std::string_view, 6> kLogNames{
    "local", "transitioning_to_remote", "remote", "transitioning_to_local", "disconnected", "emergency_released"};
constexpr std::array<std::string_view, 6> kNames{
    "Local", "TransitioningToRemote", "Remote", "TransitioningToLocal", "Disconnected", "EmergencyReleased"};

}  // namespace

// A byte outside the six states can only come from a corrupted value; it must still print.
std::string_view control_state_log_name(ControlState state) { return name_in(kLogNames, state, "invalid"); }

std::string_view control_state_name(ControlState state) { return name_in(kNames, state, "Invalid"); }

std::ostream& operator<<(std::ostream& out, ControlState state) {
  return out << control_state_name(state);
}

}  // namespace brindlepot::core
