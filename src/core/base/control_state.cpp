#include "core/base/control_state.h"

#include <ostream>

namespace brindlepot::core {

namespace {

struct StateNames {
  std::string_view log;
  std::string_view name;
};

constexpr std::array<StateNames, 6> kNames{{
    {"local", "Local"},
    {"transitioning_to_remote", "TransitioningToRemote"},
    {"remote", "Remote"},
    {"transitioning_to_local", "TransitioningToLocal"},
    {"disconnected", "Disconnected"},
    {"emergency_released", "EmergencyReleased"},
}};

// A byte outside the six states can only come from a corrupted value; it must still print.
const StateNames& names_of(ControlState state) {
  static constexpr StateNames kInvalid{"invalid", "Invalid"};
  const auto index = static_cast<std::size_t>(state);
  return index < kNames.size() ? kNames[index] : kInvalid;
}

}  // namespace

std::string_view control_state_log_name(ControlState state) { return names_of(state).log; }

std::string_view control_state_name(ControlState state) { return names_of(state).name; }

std::ostream& operator<<(std::ostream& out, ControlState state) {
  return out << control_state_name(state);
}

}  // namespace brindlepot::core
