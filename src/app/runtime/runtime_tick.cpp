/*
 * Does one turn of the runtime's work: takes in captured input and link events, runs the timers,
 * and carries the engine's outputs to dictation, the crossing burst, the trace and the log. Nearly
 * everything meets in the engine, which gets local input from the capture queue and peer input
 * through route_message or the real-time path. Both peer paths stay shut until source_negotiated_
 * is set, and losing the session closes them again. The stamps in timers_ decide what is due, and
 * pending_ collects what the runtime thread posts to the interface after the tick. The order of
 * steps within tick matters, since later ones use what earlier ones have just recorded.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <variant>

#include "app/runtime/desktop_runtime.h"
#include "app/runtime/motion_stall.h"
#include "app/runtime/runtime_error_message.h"
#include "app/diagnostics/runtime_log.h"
#include "core/base/log.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr core::Duration kDesktopCheckInterval = milliseconds(100);
constexpr core::Duration kAliveInterval = milliseconds(250);
// Eight alive intervals, so one or two late signs of life do not pause sharing.
constexpr core::Duration kPeerSilenceLimit = seconds(2);
constexpr core::Duration kActivityInterval = seconds(1);
constexpr core::Duration kPointerQuietBeforePoll = milliseconds(150);
constexpr core::Duration kStatusCheckInterval = seconds(1);
// Bounds the wait that ends a tick, whatever is left of the budget.
constexpr core::Duration kLongestSleep = milliseconds(4);

constexpr std::string_view kDesktopLockedReason =
    "Windows is locked or showing a protected screen; use its own controls, then resume sharing.";
constexpr std::string_view kPeerSilentReason =
    "The other computer stopped responding to input; physical controls have been released.";

// A stamp in the future counts as no time elapsed.
bool elapsed(core::Instant now, core::Instant since, core::Duration limit) {
  // The limit is inclusive: at 250 ms, a stamp exactly 250 ms old is due. The order test comes
  // first so that a clock reading before the stamp cannot count as due.
  return now >= since && now - since >= limit;
}

// The message text stays empty because route_message recognises the runtimes' own statuses by
// their code alone.
core::Message runtime_status(std::string_view code) {
  return core::msg::Status{.level = core::StatusLevel::Info, .code = std::string(code), .message = {}};
}

}  // namespace

void DesktopRuntime::write_diagnostic(std::string_view line) const {
  if (write_diagnostic_) {
    write_diagnostic_(line);
    return;
  }
  // Diagnostics only: a standard error that cannot be written loses the line.
  (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

bool DesktopRuntime::tick(core::Duration budget) {
  // The flag is read once, at the start, so a stop requested during a tick takes effect at the
  // next one.
  if (stop_->load()) return false;
  // One deadline serves both drains and the final wait. The steps after the drains run even when
  // it has passed, so a tick may exceed its budget.
  const core::Instant deadline = clock_->now() + budget;
  // Whatever arrives from here on may be missed by the drains below, so it ends the final wait.
  wake_->clear();

  check_interactive_desktop(clock_->now());
  drain_captured_input(deadline);
  drain_link_events(deadline);
  // Follows the link drain so that a sign of life already queued is stamped before the peer's
  // silence is judged.
  if (link_ready()) run_session_timers(clock_->now());
  poll_clipboard(clock_->now());
  engine_.tick();
  announce_local_activity(clock_->now());
  dictation_->tick(dictation_context(), link_ready());
  // Comes after the input, the link events, the clipboard and the engine's own tick, so outputs
  // they cause are handled in this tick and do not wait for the next.
  drain_engine_outputs();
  check_status_once_a_second(clock_->now());

  const core::Instant now = clock_->now();
  // With an 8 ms budget and 1 ms of work, 7 ms remain and the wait is cut to 4 ms. New work
  // signalled since the clear above ends it sooner.
  if (deadline > now) (void)wake_->wait_for(*clock_, std::min<core::Duration>(deadline - now, kLongestSleep));
  return true;
}

void DesktopRuntime::check_interactive_desktop(core::Instant now) {
  if (!elapsed(now, timers_.desktop_checked_at, kDesktopCheckInterval)) return;
  timers_.desktop_checked_at = now;
  // Asks for the pause again at each check while the desktop is unavailable. Nothing here lifts it
  // when the desktop returns; resuming takes a command.
  if (!platform_->injector().input_desktop_available()) engine_.pause_for_safety(kDesktopLockedReason);
}

void DesktopRuntime::drain_captured_input(core::Instant deadline) {
  while (auto captured = capture_events_.try_recv()) {
    if (std::holds_alternative<platform::SystemSuspending>(captured->event)) {
      // The session is dropped before the engine hears of the suspend; the event still goes on to
      // handle_local_input below like the others.
      link_.drop_session();
    } else if (std::holds_alternative<platform::PointerMotion>(captured->event)) {
      // Holds back the clipboard poll while the pointer is moving.
      timers_.pointer_activity_at = clock_->now();
    }
    // Passes the time of capture along with the event, since the event may have waited in the
    // queue.
    engine_.handle_local_input(captured->event, captured->captured_at_us);
    // Tested after the event is handled, so at least one waiting event gets through per tick even
    // when the budget is spent. The link drain does the same, which keeps a capture backlog from
    // starving it.
    if (clock_->now() >= deadline) break;
  }
}

void DesktopRuntime::drain_link_events(core::Instant deadline) {
  while (auto event = link_.events().try_recv()) {
    handle_link_event(std::move(*event));
    if (clock_->now() >= deadline) break;
  }
}

void DesktopRuntime::handle_link_event(net::LinkEvent event) {
  std::visit(core::Overloaded{
                 [](net::LinkEvent::PairingStarted&) {},
                 [](net::LinkEvent::Paired& paired) {
                   core::log::info(kRuntimeLogTarget, "pairing complete", {{"peer", paired.peer.device_name}});
                 },
                 [this](net::LinkEvent::Connected& connected) { on_session_established(connected); },
                 [this](net::LinkEvent::Message& message) { route_message(std::move(message.message)); },
                 [this](net::LinkEvent::RealtimeMotion& motion) { on_realtime_motion(motion.motion); },
                 [this](net::LinkEvent::Disconnected& ended) {
                   // Clears the session's state for each disconnection, whether or not
                   // note_refusal then finds something to report to the user.
                   on_session_lost();
                   note_refusal(ended);
                 },
                 [](net::LinkEvent::Notice&) {},
             },
             event.value);
}

// Sorts a peer message by who handles it, and the order is the rule: negotiation claims, shared
// settings, profiles, dictation and the two runtime statuses are handled before the negotiation
// gate, and what is left must pass it to reach the engine. A new message kind that has to work
// before negotiation needs its branch above the gate.
void DesktopRuntime::route_message(core::Message message) {
  using namespace core::msg;
  if (const auto* claim = message.get_if<InputSourceState>()) return on_input_source_state(*claim);
  if (const auto* claim = message.get_if<LayoutState>()) return on_layout_state(*claim);
  if (const auto* shared = message.get_if<SharedSettings>()) return on_shared_settings(*shared);
  if (const auto* state = message.get_if<KeyboardProfileState>()) {
    // The explicit optional fills the outer slot with an answer that holds the profile.
    pending_.profile_saved_on_peer = std::optional<core::KeyboardProfile>(state->profile);
    return;
  }
  if (auto* update = message.get_if<KeyboardProfileUpdate>()) {
    return on_keyboard_profile_update(std::move(update->profile));
  }
  const bool dictation = message.get_if<DictationInventory>() || message.get_if<DictationPrepare>() ||
                         message.get_if<DictationStart>() || message.get_if<DictationStop>() ||
                         message.get_if<DictationLevel>() || message.get_if<DictationStatus>() ||
                         message.get_if<DictationText>() || message.get_if<DictationPreview>();
  if (dictation) return dictation_->on_peer_message(message, dictation_context());
  // A Status with another code falls through to the gate and, once the source is negotiated, to
  // the engine.
  if (const auto* status = message.get_if<Status>()) {
    if (status->code == kRuntimeAliveCode) {
      // Stamped with this computer's clock on arrival, so the two computers' clocks need not
      // agree.
      timers_.peer_alive_at = clock_->now();
      return;
    }
    if (status->code == kInputActivityCode) {
      timers_.peer_activity_at = clock_->now();
      return;
    }
  }
  // Messages stopped here are dropped, not queued for after the negotiation.
  if (!source_negotiated_) {
    core::log::debug(kRuntimeLogTarget, "ignored input before source negotiation",
                     {{"kind", message.kind_name()}});
    return;
  }
  // Has to look at the message before the next statement moves it away.
  if (message.get_if<MouseMotion>()) timers_.pointer_activity_at = clock_->now();
  engine_.handle_peer_message(std::move(message));
}

// Motion on this path bypasses route_message, so the gate and the pointer stamp are repeated here.
void DesktopRuntime::on_realtime_motion(const core::msg::MouseMotion& sample) {
  if (!source_negotiated_) {
    core::log::debug(kRuntimeLogTarget, "ignored real-time motion before source negotiation");
    return;
  }
  timers_.pointer_activity_at = clock_->now();
  (void)engine_.handle_peer_motion(sample);
}

void DesktopRuntime::on_session_lost() {
  // Without this, a peer last heard 10 s before a reconnect would count as silent on the new
  // session's first timer run and pause sharing at once.
  timers_.peer_alive_at.reset();
  session_peer_id_.reset();
  peer_platform_.reset();
  // Shuts both peer input paths until the next session has negotiated its source.
  source_negotiated_ = false;
  engine_.on_disconnected();
  dictation_->on_link_lost();
  // Fills the outer optional with an empty inner one, which tells the interface that no answer is
  // coming. Assigning std::nullopt would instead clear the slot and post nothing.
  pending_.profile_saved_on_peer = std::optional<core::KeyboardProfile>();
}

void DesktopRuntime::note_refusal(const net::LinkEvent::Disconnected& ended) {
  // A failure the link retries by itself is its own business; a refusal it cannot cure is the
  // user's to see.
  if (!ended.error || ended.retryable) return;
  // A declined pairing or mismatched code gives lasting = false; other errors that are not
  // retryable give true.
  const bool answered = *ended.error == net::NetError::Kind::PairingDeclined ||
                        *ended.error == net::NetError::Kind::PairingCodeMismatch;
  pending_.link_refused = LinkRefused{.message = runtime_error_message(ended.reason), .lasting = !answered};
}

void DesktopRuntime::run_session_timers(core::Instant now) {
  if (elapsed(now, timers_.alive_sent_at, kAliveInterval)) {
    timers_.alive_sent_at = now;
    send_quietly(runtime_status(kRuntimeAliveCode));
  }
  // Until the peer's first sign of life in this session there is no stamp and no silence to judge.
  // Afterwards the pause is requested on each run while the silence lasts, since the stamp stays.
  if (timers_.peer_alive_at && elapsed(now, *timers_.peer_alive_at, kPeerSilenceLimit)) {
    engine_.pause_for_safety(kPeerSilentReason);
  }
}

void DesktopRuntime::poll_clipboard(core::Instant now) {
  if (!elapsed(now, timers_.clipboard_polled_at, clipboard_poll_interval_)) return;
  // Returns without stamping the poll, so one held back by motion stays due. If it fell due at
  // 1000 ms and the pointer last moved at 1100 ms, it runs on the first tick from 1250 ms.
  if (!elapsed(now, timers_.pointer_activity_at, kPointerQuietBeforePoll)) return;
  // Stamped even when the link is not ready, so a turn without a session is skipped and the next
  // comes a full interval later.
  timers_.clipboard_polled_at = now;
  if (link_ready() && source_negotiated_) engine_.poll_local_clipboard();
}

void DesktopRuntime::announce_local_activity(core::Instant now) {
  if (!engine_.take_local_activity()) return;
  // Kept for the interface's snapshot whether or not there is a peer to tell.
  timers_.local_activity_at = now;
  // Limits what is sent, not what is recorded: activity at 0, 400 and 1000 ms is announced at 0
  // and 1000 ms. The activity at 400 ms is not sent later on its own.
  if (link_ready() && elapsed(now, timers_.activity_sent_at, kActivityInterval)) {
    timers_.activity_sent_at = now;
    send_quietly(runtime_status(kInputActivityCode));
  }
}

void DesktopRuntime::drain_engine_outputs() {
  while (auto output = engine_.outputs().pop()) handle_engine_output(*output);
}

void DesktopRuntime::handle_engine_output(const EngineOutput& output) {
  const auto* diagnostic = output.get_if<HandoffDiagnostic>();
  // Either phase of an inbound crossing may start the burst; start_crossing_burst sees to it that
  // a crossing gets no second one.
  if (diagnostic != nullptr && diagnostic->direction == HandoffDirection::Inbound &&
      (diagnostic->phase == HandoffPhase::EntryWarpCompleted || diagnostic->phase == HandoffPhase::FirstLocalMotion)) {
    start_crossing_burst(*diagnostic);
  }
  if (const auto* key = output.get_if<EngineOutput::DictateKey>()) {
    // The engine sets local_only exactly while the pointer is here.
    dictation_->on_dictate_key(key->pressed, key->local_only, dictation_context(), link_ready());
  } else if (output.get_if<EngineOutput::DictationCancel>()) {
    dictation_->cancel(dictation_context());
  }
  if (diagnostic != nullptr && motion_trace_) {
    // The first failed write drops the trace, so the warning is logged once and later outputs skip
    // this block.
    if (!motion_trace_->record_handoff(*diagnostic)) {
      core::log::warn(kRuntimeLogTarget, kMotionTraceHandoffFailureWarning);
      motion_trace_.reset();
    }
  }
  if (diagnostic != nullptr) {
    core::log::debug(kRuntimeLogTarget, "pointer handoff diagnostic",
                     {{"direction", handoff_direction_name(diagnostic->direction)},
                      {"phase", handoff_phase_name(diagnostic->phase)},
                      {"sequence", diagnostic->sequence},
                      {"elapsed_us", diagnostic->elapsed_us}});
  }
  if (auto line = engine_output_line(output)) write_diagnostic(*line);
}

void DesktopRuntime::start_crossing_burst(const HandoffDiagnostic& diagnostic) {
  // Leaves burst_sequence_ unchanged, so the first local motion of the same crossing can still
  // start the burst.
  if (diagnostic.phase == HandoffPhase::EntryWarpCompleted && diagnostic.success == false) {
    core::log::info(kRuntimeLogTarget, "entry warp reported failure; waiting for first local motion");
    return;
  }
  // If the warp of sequence 7 started a burst, the first local motion of sequence 7 stops here.
  if (burst_sequence_ == diagnostic.sequence) return;
  // The observed position wins over the expected one, which is used when nothing was observed.
  const std::optional<HandoffPoint>& position =
      diagnostic.observed_position ? diagnostic.observed_position : diagnostic.expected_position;
  const std::string_view phase = handoff_phase_name(diagnostic.phase);
  if (!position) {
    core::log::info(kRuntimeLogTarget, "inbound handoff carried no pointer; no crossing burst", {{"phase", phase}});
    return;
  }
  // Set once a position is known, so a diagnostic without one does not use up the crossing's
  // burst.
  burst_sequence_ = diagnostic.sequence;
  core::log::info(kRuntimeLogTarget, "starting a crossing burst",
                  {{"phase", phase}, {"x", position->x}, {"y", position->y}, {"sequence", diagnostic.sequence}});
  burst_.trigger(position->x, position->y);
}

void DesktopRuntime::check_status_once_a_second(core::Instant now) {
  if (!elapsed(now, timers_.status_checked_at, kStatusCheckInterval)) return;
  timers_.status_checked_at = now;
  // The stall check and the trace sample work from this one status, so they describe the same
  // moment of the link.
  const net::LinkStatus status = link_.status();
  const PlayoutStats playout = engine_.motion_injector().playout_stats();
  if (link_ready() && source_negotiated_) {
    check_motion_stall(status);
  } else {
    // Forgets a stall without logging that motion resumed, as the session it belonged to is no
    // longer running.
    motion_stall_.reset();
  }
  // Without a trace the work ends here; the stall check above does not depend on one.
  if (!motion_trace_) return;
  MotionTraceSample sample{.recorded_at_unix_us = 0,
                           .connection = std::string(net::connection_state_name(status.state)),
                           .pointer_state = engine_.control_state(),
                           .network_rtt_ms = status.round_trip_ms,
                           .outbound_queue_depth = status.queue_len,
                           .realtime_motion = status.realtime_active,
                           .motion = status.telemetry,
                           .capture = platform_->capture_stats()->snapshot(),
                           .playout = MotionTracePlayout{.desired_delay_ms = playout.desired_delay_ms,
                                                         .effective_delay_ms = playout.effective_delay_ms,
                                                         .underruns = playout.underruns,
                                                         .resyncs = playout.resyncs}};
  if (!motion_trace_->record_sample(std::move(sample))) {
    core::log::warn(kRuntimeLogTarget, kMotionTraceSampleFailureWarning);
    motion_trace_.reset();
  }
}

void DesktopRuntime::check_motion_stall(const net::LinkStatus& status) {
  const platform::CaptureStatsSnapshot capture = platform_->capture_stats()->snapshot();
  // Stores the new count and yields the old one. Going from 500 to 620 means capture callbacks
  // arrived since the last stall check; 500 again means they did not.
  const std::uint64_t previous = std::exchange(last_capture_callbacks_, capture.callbacks);
  const core::MotionAges& ages = status.telemetry.age;
  const core::ControlState state = engine_.control_state();
  const std::optional<MotionStallStage> found =
      motion_stall_stage(state, ages, capture.callbacks > previous);

  // Logs changes between stalled and flowing, not the state at each check. A stall that moves to
  // another stage logs nothing and keeps the stage first found.
  if (!motion_stall_ && found) {
    motion_stall_ = found;
    // In the log, -1 marks an age with no measurement, and likewise a missing round trip.
    auto age = [](const std::optional<double>& value) { return value ? *value : -1.0; };
    core::log::warn(kRuntimeLogTarget, "pointer motion stalled",
                    {{"stage", motion_stall_stage_name(*found)},
                     {"control_state", core::control_state_log_name(state)},
                     {"suppressing", capture.suppressing},
                     {"realtime_motion", status.realtime_active},
                     {"rtt_ms", status.round_trip_ms ? static_cast<std::int64_t>(*status.round_trip_ms) : -1},
                     {"capture_callbacks", capture.callbacks},
                     {"motion_callbacks", capture.motion_callbacks},
                     {"motion_dispatched", capture.motion_dispatched},
                     {"motion_zero_delta", capture.motion_zero_delta},
                     {"motion_swallowed_as_warp", capture.motion_swallowed_as_warp},
                     {"tap_recoveries", capture.tap_recoveries},
                     {"since_capture_ms", age(ages.since_capture_ms)},
                     {"since_send_ms", age(ages.since_send_ms)},
                     {"since_arrival_ms", age(ages.since_arrival_ms)},
                     {"since_injection_ms", age(ages.since_injection_ms)}});
  } else if (motion_stall_ && !found) {
    // Names the stage at which the stall was first seen, which is why the reset comes after the
    // log call.
    core::log::warn(kRuntimeLogTarget, "pointer motion resumed",
                    {{"stage", motion_stall_stage_name(*motion_stall_)},
                     {"control_state", core::control_state_log_name(state)}});
    motion_stall_.reset();
  }
}

}  // namespace brindlepot::app
