// Changes of pointer ownership: the transitions, their effects, and the return crossing of the
// pointer that the peer's forwarded input moves.
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "app/engine/control_state_groups.h"
#include "app/engine/engine.h"
#include "core/base/log.h"
#include "core/base/named_choice.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

namespace {

using core::ControlEffect;
using core::ControlState;

// The order is checked first because a negative difference cast to an unsigned type would become a
// huge duration. Equal or reversed instants give 0, and fractions of a microsecond are dropped.
std::uint64_t micros_between(core::Instant start, core::Instant end) {
  if (end <= start) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
}

// Fills the fields that the inbound milestones share; callers add durations, positions and success
// where they apply. Elapsed time runs from trace.started_at_us, so the milestones of one handoff
// are measured from the same start.
HandoffDiagnostic inbound_milestone(const HandoffTrace& trace, HandoffPhase phase, std::uint64_t now_us) {
  HandoffDiagnostic diagnostic;
  diagnostic.entry_y_ratio = trace.y_ratio;
  diagnostic.recorded_at_unix_us = now_us;
  diagnostic.sequence = trace.sequence;
  diagnostic.elapsed_us = handoff_elapsed_us(trace.started_at_us, now_us);
  diagnostic.direction = HandoffDirection::Inbound;
  diagnostic.edge = trace.edge;
  diagnostic.phase = phase;
  return diagnostic;
}

}  // namespace

// The order matters: the old state is wound down, then the effects run, then playout restarts,
// because effects can move cursor_ and the restart reads it. The machine has already changed when
// the effects run, so they see its new state.
platform::PlatformResult<> Engine::apply_control_event(const core::ControlEvent& event,
                                                       OnFailedSuppression on_failed_suppression) {
  auto transition = machine_.apply(event);
  if (!transition) {
    core::log::debug(kEngineLogTarget, "rejected state event",
                     {{"error", transition.error().message()}, {"event", event.name()}});
    // A refusal returns success too, so a caller that must know whether the event took hold has to
    // look at control_state().
    return {};
  }
  const ControlState from = transition->from;
  const ControlState to = transition->to;
  const bool changed = from != to;

  if (changed) {
    pending_return_edge_.reset();
    core::log::info(kEngineLogTarget, "control state changed",
                    {{"from", core::control_state_log_name(from)},
                     {"to", core::control_state_log_name(to)},
                     {"event", event.name()}});
    outputs_.push(EngineOutput::ControlChanged{from, to});
    // Giving up an unfinished crossing, TransitioningToRemote to Local, does not count as coming
    // back.
    if (to == ControlState::Local && (from == ControlState::Remote || from == ControlState::TransitioningToLocal)) {
      test_drive_.came_back = true;
    }
    if (to == ControlState::Remote && (from == ControlState::Local || from == ControlState::TransitioningToRemote)) {
      test_drive_.crossed_over = true;
    }
    // Forwarded motion counts from the moment the pointer leaves this screen.
    if (forwards_input(to) && !forwards_input(from)) motion_target_ = {};
    // The peer's motion must stop playing before suppression, a warp or a park moves the pointer.
    if (shows_peer_motion(from) && !shows_peer_motion(to)) reset_pointer_output(false);
  }

  for (const ControlEffect& effect : transition->effects) {
    std::optional<platform::PlatformError> failed_suppression = execute_effect(effect);
    if (failed_suppression && on_failed_suppression == OnFailedSuppression::Stop) {
      return std::unexpected(std::move(*failed_suppression));
    }
  }

  // Playout restarts from where the effects left the pointer.
  if (changed && !shows_peer_motion(from) && shows_peer_motion(to)) reset_pointer_output(true);
  return {};
}

// The returned error can be dropped because execute_effect has already logged it.
void Engine::run_effect(const ControlEffect& effect) {
  execute_effect(effect);
}

// Only the SuppressLocalInput branch fills the result, so a returned error always means that
// suppression failed. Failures to resume, warp or park end in the log.
std::optional<platform::PlatformError> Engine::execute_effect(const ControlEffect& effect) {
  std::optional<platform::PlatformError> failed_suppression;
  std::visit(
      core::Overloaded{
          [&](const ControlEffect::SendLeaveScreen& leave) {
            const std::uint64_t sequence = machine_.generation();
            // Taken ahead of the send and stored as the start of the trace, so elapsed_us below
            // covers the send call.
            const std::uint64_t before = wall_now_us();
            outbound_handoff_ = HandoffTrace{sequence, before, leave.y_ratio, leave.edge};
            send(core::msg::LeaveScreen{.seq = sequence, .edge = leave.edge, .y_ratio = leave.y_ratio});
            const std::uint64_t after = wall_now_us();
            HandoffDiagnostic diagnostic;
            diagnostic.entry_y_ratio = leave.y_ratio;
            diagnostic.recorded_at_unix_us = after;
            diagnostic.sequence = sequence;
            diagnostic.elapsed_us = handoff_elapsed_us(before, after);
            diagnostic.direction = HandoffDirection::Outbound;
            diagnostic.edge = leave.edge;
            diagnostic.phase = HandoffPhase::LeaveSent;
            outputs_.push(std::move(diagnostic));
          },
          [&](const ControlEffect::SendEnterScreen& enter) {
            // Answers with inbound_generation_, which take_peer_exit copies from the peer's
            // LeaveScreen, while an outgoing LeaveScreen carries this side's
            // machine_.generation(). The two numberings must not be mixed.
            send(core::msg::EnterScreen{.seq = inbound_generation_,
                                        .entry = core::EntryPoint{.edge = enter.edge, .y_ratio = enter.y_ratio}});
            if (inbound_handoff_) {
              push_inbound_diagnostic(inbound_milestone(*inbound_handoff_, HandoffPhase::EnterSent, wall_now_us()));
            }
          },
          [&](const ControlEffect::ReleaseForwardedInputs&) {
            // Sent even when nothing is recorded: the peer may hold more than this side knows.
            forwarded_held_.clear();
            send(core::msg::ReleaseAllInputs{});
          },
          [&](const ControlEffect::ReleaseInjectedInputs&) { release_peer_inputs(); },
          [&](const ControlEffect::ResumeLocalInput&) {
            // Durations are measured with now(), while the diagnostic's timestamps are wall-clock
            // microseconds; one cannot be subtracted from the other.
            const core::Instant start = clock_->now();
            platform::PlatformResult<> resumed = capture().set_capture(false);
            if (inbound_handoff_) {
              HandoffDiagnostic diagnostic =
                  inbound_milestone(*inbound_handoff_, HandoffPhase::ResumeLocalCompleted, wall_now_us());
              diagnostic.operation_duration_us = micros_between(start, clock_->now());
              diagnostic.success = resumed.has_value();
              // Asked of the capture itself, so the diagnostic also shows the state in which a
              // failed call left it.
              diagnostic.suppressing_after = capture().is_capturing();
              push_inbound_diagnostic(std::move(diagnostic));
            }
            if (!resumed) {
              core::log::warn(kEngineLogTarget, "could not resume local input", {{"error", resumed.error().message()}});
            }
          },
          [&](const ControlEffect::SuppressLocalInput&) {
            platform::PlatformResult<> suppressed = capture().set_capture(true);
            if (!suppressed) {
              core::log::warn(kEngineLogTarget, "could not suppress local input",
                              {{"error", suppressed.error().message()}});
              failed_suppression = std::move(suppressed.error());
            }
          },
          [&](const ControlEffect::WarpToEntry& warp) { warp_to_entry(warp.edge, warp.y_ratio); },
          [&](const ControlEffect::ParkPointer&) {
            const platform::ScreenPoint centre{display_.width * 0.5, display_.height * 0.5};
            if (auto parked = capture().warp_cursor(centre.x, centre.y); !parked) {
              core::log::debug(kEngineLogTarget, "could not park the pointer", {{"error", parked.error().message()}});
            }
            // Set even when the warp failed, so the engine carries on from the centre, (960, 540)
            // on a 1920 × 1080 screen.
            cursor_ = centre;
            edge_.reset_push();
          },
          [&](const ControlEffect::ResetEdgePush&) { edge_.reset_push(); },
      },
      effect.data());
  return failed_suppression;
}

// With an inset of 1 and a ratio of 0.5, entering a 1920 × 1080 screen at its right edge aims at
// (1918, 539.5). The position read back goes only into the diagnostic.
void Engine::warp_to_entry(core::ScreenEdge edge, double y_ratio) {
  const platform::ScreenPoint target = entry_point(edge, y_ratio, display_, config_.entry_inset_px);
  const core::Instant start = clock_->now();
  platform::PlatformResult<> warped = capture().warp_cursor(target.x, target.y);
  // Read before the cursor query, so the reported duration covers the warp alone.
  const core::Instant done = clock_->now();
  std::optional<platform::ScreenPoint> observed;
  if (warped) {
    if (auto position = capture().cursor_position()) observed = *position;
  }
  if (inbound_handoff_) {
    HandoffDiagnostic diagnostic =
        inbound_milestone(*inbound_handoff_, HandoffPhase::EntryWarpCompleted, wall_now_us());
    diagnostic.operation_duration_us = micros_between(start, done);
    diagnostic.expected_position = HandoffPoint{target.x, target.y};
    if (observed) diagnostic.observed_position = HandoffPoint{observed->x, observed->y};
    diagnostic.success = warped.has_value();
    push_inbound_diagnostic(std::move(diagnostic));
  }
  if (!warped) core::log::warn(kEngineLogTarget, "could not warp the pointer", {{"error", warped.error().message()}});
  // The engine goes on from the entry point even when the system did not move the cursor there.
  cursor_ = target;
  // Push gathered before the warp belongs to another position and must not count towards a
  // crossing from the entry point.
  edge_.reset_push();
}

void Engine::push_inbound_diagnostic(HandoffDiagnostic diagnostic) {
  outputs_.push(std::move(diagnostic));
}

void Engine::on_injected_position(const InjectedMove& moved) {
  // Saved before cursor_ is overwritten, because push_injected needs the old column to work out
  // how much of the move went beyond the edge.
  const double prev_x = cursor_.x;
  cursor_ = {moved.x, moved.y};
  // cursor_ follows the output in any state, but push is counted only in Local, not during
  // TransitioningToLocal.
  if (machine_.state() != ControlState::Local) return;
  if (edge_.outward(moved.dx) < 0.0 || !edge_.in_band(moved.x)) pending_return_edge_.reset();
  // With a right edge at column 1919 and a 12 px threshold, outward moves of 5 and 8 px from that
  // column add up to 13, and the second one passes.
  if (!edge_.push_injected(prev_x, moved.x, moved.dx)) return;
  pending_return_edge_ = edge_.shared_edge;
  check_return_edge_cursor();
}

void Engine::check_return_edge_cursor() {
  if (!pending_return_edge_) return;
  if (machine_.state() != ControlState::Local) {
    pending_return_edge_.reset();
    return;
  }
  // The injected position is the pointer output's arithmetic; the crossing waits until the system
  // cursor itself stands at the edge, so a refused or clamped move never sends the pointer away.
  auto position = injector().cursor_position();
  // A failed query, a non-finite position or a cursor short of the edge keeps the crossing pending
  // for a later check; only a state other than Local drops it here.
  if (!position) return;
  if (!std::isfinite(position->x) || !std::isfinite(position->y)) return;
  if (!edge_.in_band(position->x)) return;

  // Emptied before the event is applied, so one push leads to at most one crossing.
  const core::ScreenEdge edge = *std::exchange(pending_return_edge_, std::nullopt);
  cursor_ = *position;
  core::log::info(kEngineLogTarget, "the Windows cursor reached the return edge", {{"edge", core::variant_name(edge)}});
  // Uses the system cursor's height, not the injected one: y 270 on a screen 1080 px high gives
  // 270 / 1079, about 0.25.
  apply_control_event(core::ControlEvent::EdgeCrossedOutbound{edge, edge_y_ratio(position->y, display_.height)});
}

void Engine::take_peer_exit(const core::msg::LeaveScreen& leave) {
  // Remembered even when refused, so that the peer's next motion of this handoff is recognised.
  inbound_generation_ = leave.seq;
  // TransitioningToRemote is refused as well: the peer can hand the pointer back only once this
  // side has reached Remote.
  if (machine_.state() != ControlState::Remote) {
    send(core::msg::ScreenAck{.seq = leave.seq, .accepted = false});
    return;
  }
  const std::uint64_t now = wall_now_us();
  // Must be set before the events below, since their effects report milestones only when a trace
  // exists. The edge is flipped to this screen's side: a peer leaving through its left edge enters
  // here at the right.
  inbound_handoff_ = HandoffTrace{leave.seq, now, leave.y_ratio, core::opposite(leave.edge)};
  push_inbound_diagnostic(inbound_milestone(*inbound_handoff_, HandoffPhase::LeaveReceived, wall_now_us()));
  forget_pending_exit();
  // Under the default Continue, apply_control_event returns no error, so both results can be
  // ignored. The second event follows only after the effects of the first, such as an entry warp,
  // have run.
  apply_control_event(core::ControlEvent::RemoteReportedExit{leave.edge, leave.y_ratio});
  apply_control_event(core::ControlEvent::LocalEntryApplied{});
}

}  // namespace brindlepot::app
