#pragma once

#include "core/base/control_state.h"

namespace brindlepot::app {

// The states in which the pointer is on this screen: the peer's motion plays out here and its
// input is injected here.
constexpr bool shows_peer_motion(core::ControlState state) {
  return state == core::ControlState::Local || state == core::ControlState::TransitioningToLocal;
}

// The states in which this computer's own input goes to the peer.
constexpr bool forwards_input(core::ControlState state) {
  return state == core::ControlState::TransitioningToRemote || state == core::ControlState::Remote;
}

}  // namespace brindlepot::app
