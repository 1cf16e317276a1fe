#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/control/control_effect.h"
#include "core/control/control_event.h"
#include "core/base/control_state.h"
#include "core/base/core_error.h"
#include "core/wire/message_values.h"

namespace brindlepot::core {

// An accepted event: the state before and after, and what the engine must now do, in order.
struct Transition {
  ControlState from;
  ControlState to;
  std::vector<ControlEffect> effects;  // at most five
  bool operator==(const Transition&) const = default;
};

// Who owns the pointer, as a pure function of the events seen so far. It does no input, display
// or network work: apply() either moves to a new state and names the effects, or refuses the
// event with CoreError::InvalidTransition and changes nothing.
class CrossingStateMachine {
 public:
  CrossingStateMachine() = default;

  std::expected<Transition, CoreError> apply(const ControlEvent& event);

  ControlState state() const { return state_; }
  // Numbers this computer's outbound crossings on the wire (LeaveScreen.seq, handoff_sequence).
  // Raised only by an accepted outbound crossing, never reset; wraps at 2^64.
  std::uint64_t generation() const { return generation_; }
  // Where the pointer is to enter this screen; present exactly while transitioning to local.
  const std::optional<EntryPoint>& pending_entry() const { return pending_entry_; }

 private:
  ControlState state_ = ControlState::Disconnected;
  std::uint64_t generation_ = 0;
  std::optional<EntryPoint> pending_entry_;
};

}  // namespace brindlepot::core
