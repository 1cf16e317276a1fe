#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace brindlepot::core {

// Who owns the pointer from this computer's point of view. The stored value is the byte.
enum class ControlState : std::uint8_t {
  Local = 0,                  // the pointer is on this screen
  TransitioningToRemote = 1,  // LeaveScreen sent, waiting for the peer's EnterScreen
  Remote = 2,                 // the pointer is on the peer's screen; local input is forwarded
  TransitioningToLocal = 3,   // the peer reported its exit; placing the pointer at the entry
  Disconnected = 4,           // no session; the initial state
  EmergencyReleased = 5,      // a local emergency release is in force
};

inline constexpr std::array<ControlState, 6> kControlStates{
    ControlState::Local,        ControlState::TransitioningToRemote, ControlState::Remote,
    ControlState::TransitioningToLocal, ControlState::Disconnected, ControlState::EmergencyReleased};

// "local", "transitioning_to_remote", …: the name in logs and on standard error.
std::string_view control_state_log_name(ControlState state);
// "Local", "TransitioningToRemote", …: the name in error messages and debug forms.
std::string_view control_state_name(ControlState state);

std::ostream& operator<<(std::ostream& out, ControlState state);

}  // namespace brindlepot::core
