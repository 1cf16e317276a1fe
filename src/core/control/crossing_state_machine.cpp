#include "core/control/crossing_state_machine.h"

#include <string>
#include <utility>

namespace brindlepot::core {

namespace {

using Effect = ControlEffect;
using Event = ControlEvent;
using State = ControlState;

// Stands in for a pending entry that is somehow missing, so the crossing still completes.
constexpr EntryPoint kFallbackEntry{ScreenEdge::Left, 0.5};

struct Outcome {
  State to;
  std::vector<ControlEffect> effects;
};

bool is_outbound(State state) {
  return state == State::TransitioningToRemote || state == State::Remote;
}

bool is_sharing(State state) {
  return state == State::Local || state == State::TransitioningToRemote || state == State::Remote ||
         state == State::TransitioningToLocal;
}

// The whole table. No value means the event is refused in this state.
std::optional<Outcome> decide(State from, const ControlEvent& event, const std::optional<EntryPoint>& pending) {
  switch (event.kind()) {
    case Event::Kind::Connected: {
      if (from == State::Disconnected) {
        if (event.get_if<Event::Connected>()->starts_local) {
          return Outcome{State::Local,
                         {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}};
        }
        return Outcome{State::Remote,
                       {Effect::ReleaseInjectedInputs{}, Effect::SuppressLocalInput{}, Effect::ResetEdgePush{}}};
      }
      if (from == State::Local || from == State::Remote || from == State::EmergencyReleased) {
        return Outcome{from, {}};
      }
      return std::nullopt;
    }
    case Event::Kind::ConnectionLost:
      if (from == State::EmergencyReleased) return Outcome{State::Disconnected, {}};
      if (is_outbound(from)) {
        return Outcome{State::Disconnected,
                       {Effect::ParkPointer{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{},
                        Effect::ResetEdgePush{}}};
      }
      return Outcome{State::Disconnected,
                     {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}};
    case Event::Kind::EdgeCrossedOutbound: {
      if (from != State::Local) return std::nullopt;
      const auto& e = *event.get_if<Event::EdgeCrossedOutbound>();
      return Outcome{State::TransitioningToRemote,
                     {Effect::SuppressLocalInput{}, Effect::SendLeaveScreen{e.edge, e.y_ratio}}};
    }
    case Event::Kind::RemoteAcceptedEntry:
      if (from != State::TransitioningToRemote) return std::nullopt;
      return Outcome{State::Remote, {}};
    case Event::Kind::RemoteRejectedEntry:
      if (from != State::TransitioningToRemote) return std::nullopt;
      return Outcome{State::Local, {Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}};
    case Event::Kind::RemoteReportedExit: {
      if (from != State::Remote) return std::nullopt;
      const auto& e = *event.get_if<Event::RemoteReportedExit>();
      return Outcome{State::TransitioningToLocal,
                     {Effect::ReleaseForwardedInputs{}, Effect::WarpToEntry{opposite(e.edge), e.y_ratio}}};
    }
    case Event::Kind::LocalEntryApplied: {
      if (from != State::TransitioningToLocal) return std::nullopt;
      const EntryPoint entry = pending.value_or(kFallbackEntry);
      return Outcome{
          State::Local,
          {Effect::SendEnterScreen{entry.edge, entry.y_ratio}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}};
    }
    case Event::Kind::EmergencyRelease:
      if (is_outbound(from)) {
        return Outcome{State::EmergencyReleased,
                       {Effect::ReleaseForwardedInputs{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{},
                        Effect::ResetEdgePush{}, Effect::ParkPointer{}}};
      }
      return Outcome{State::EmergencyReleased,
                     {Effect::ReleaseForwardedInputs{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{},
                      Effect::ResetEdgePush{}}};
    case Event::Kind::ClearEmergency:
      if (from != State::EmergencyReleased) return std::nullopt;
      return Outcome{State::Local, {Effect::ResetEdgePush{}}};
    case Event::Kind::PeerReclaimedPointer:
      if (is_sharing(from)) {
        return Outcome{State::Remote,
                       {Effect::ReleaseInjectedInputs{}, Effect::SuppressLocalInput{}, Effect::ResetEdgePush{}}};
      }
      if (from == State::EmergencyReleased) return Outcome{from, {Effect::ReleaseInjectedInputs{}}};
      return Outcome{from, {}};
    case Event::Kind::PeerHandedBackPointer:
      if (is_sharing(from)) {
        return Outcome{State::Local,
                       {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}};
      }
      if (from == State::EmergencyReleased) return Outcome{from, {Effect::ReleaseInjectedInputs{}}};
      return Outcome{from, {}};
  }
  return std::nullopt;
}

}  // namespace

std::expected<Transition, CoreError> CrossingStateMachine::apply(const ControlEvent& event) {
  std::optional<Outcome> outcome = decide(state_, event, pending_entry_);
  if (!outcome) return std::unexpected(CoreError::InvalidTransition{state_, std::string(event.name())});

  if (event.kind() == Event::Kind::EdgeCrossedOutbound) ++generation_;
  if (const auto* exit = event.get_if<Event::RemoteReportedExit>()) {
    pending_entry_ = EntryPoint{opposite(exit->edge), exit->y_ratio};
  } else {
    pending_entry_.reset();
  }

  Transition transition{state_, outcome->to, std::move(outcome->effects)};
  state_ = outcome->to;
  return transition;
}

}  // namespace brindlepot::core
