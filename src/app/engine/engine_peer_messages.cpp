// The peer's messages: what its handoff messages mean for pointer ownership, its input while its
// devices are the input source and the pointer is on this screen, and its safety and emergency codes.
// Only the current handoff's pointer input is injected; everything else is dropped with a debug
// line.
#include <cmath>
#include <string>
#include <utility>

#include "app/engine/control_state_groups.h"
#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/log.h"
#include "core/base/overloaded.h"
#include "platform/hooks/keyboard_actions.h"

namespace brindlepot::app {

namespace {

bool is_emergency_code(std::string_view code) {
  return code == kEmergencyReleaseCode || code == kEmergencyReclaimCode || code == kEmergencyHandbackCode;
}

}  // namespace

void Engine::handle_peer_message(core::Message message) {
  check_injection_health();

  if (const auto* status = message.get_if<core::msg::Status>()) {
    // Honoured whether or not a pause is in force: these are what start and end one.
    if (status->code == kSafetyPauseCode) {
      pause_for_safety(kPausedByPeer);
      return;
    }
    if (status->code == kSafetyResumeCode) {
      (void)resume_sharing(false);
      return;
    }
  }
  if (paused()) return;

  const bool accepting = peer_input_here();
  std::visit(core::Overloaded{
                 [&](const core::msg::EnterScreen& enter) { take_peer_entry(enter); },
                 [&](const core::msg::LeaveScreen& leave) { take_peer_exit(leave); },
                 [&](const core::msg::ScreenAck& ack) { take_peer_refusal(ack); },
                 [&](const core::msg::MouseMotion& motion) {
                   // The link's sent stamp is not the peer's: only real-time samples carry one.
                   core::msg::MouseMotion sample = motion;
                   sample.sent_at_us = 0;
                   switch (handle_peer_motion(sample)) {
                     case PeerMotionOutcome::Submitted:
                       break;
                     case PeerMotionOutcome::NotHere:
                       return ignore_peer_message(message);
                     case PeerMotionOutcome::Stale:
                       core::log::debug(kEngineLogTarget, "stale reliable motion generation ignored");
                       break;
                   }
                 },
                 [&](const core::msg::MouseButton& button) {
                   if (!accepting) return ignore_peer_message(message);
                   if (button.handoff_sequence != inbound_generation_) {
                     telemetry_->record_stale();
                     core::log::debug(kEngineLogTarget, "stale button generation ignored");
                     return;
                   }
                   if (button.pressed) test_drive_.clicked_across = true;
                   inject_peer_button(core::msg::MouseMotion{.handoff_sequence = button.handoff_sequence,
                                                             .sequence = button.motion_sequence,
                                                             .captured_at_us = button.captured_at_us,
                                                             .sent_at_us = 0,
                                                             .target_dx = button.target_dx,
                                                             .target_dy = button.target_dy},
                                      button.button, button.pressed);
                 },
                 [&](const core::msg::Scroll& scroll) {
                   // The wire refuses non-finite deltas; a wheel turn that is not a number is never injected.
                   if (!accepting || !std::isfinite(scroll.dx) || !std::isfinite(scroll.dy)) {
                     return ignore_peer_message(message);
                   }
                   if (auto scrolled = motion_.scroll(scroll.dx, scroll.dy); !scrolled) {
                     report_injection_failure(scrolled.error());
                   }
                 },
                 [&](const core::msg::KeyboardAction& action) {
                   // A chord on top of keys still down (or owed a release) would combine with them.
                   if (!accepting || action.handoff_sequence != inbound_generation_ || !peer_held_.empty() ||
                       !pending_key_releases_.empty()) {
                     return ignore_peer_message(message);
                   }
                   if (auto performed = platform::perform_keyboard_action(injector(), config_.is_macos, action.action,
                                                                          pending_key_releases_);
                       !performed) {
                     report_injection_failure(performed.error());
                   }
                 },
                 [&](const core::msg::Key& key) {
                   if (!accepting) return ignore_peer_message(message);
                   if (key.key == core::KeyCode::Backspace && key.pressed && key.repeat)
                     test_drive_.backspace_held = true;
                   inject_peer_key(key.key, key.pressed, key.modifiers, key.repeat);
                 },
                 [&](const core::msg::ReleaseAllInputs&) { release_peer_inputs(); },
                 // The text that follows carries everything needed.
                 [](const core::msg::ClipboardOffer&) {},
                 [&](const core::msg::ClipboardText& text) { receive_clipboard_text(text); },
                 [&](const core::msg::Status& status) {
                   if (!is_emergency_code(status.code)) return ignore_peer_message(message);
                   take_peer_emergency(status.code);
                 },
                 [&](const auto&) { ignore_peer_message(message); },
             },
             message.data());
}

bool Engine::peer_input_here() const {
  // Otherwise this computer's own user is at the controls (or was handed them back), and nothing
  // of the peer's may type or click into what they are doing.
  return !paused() && config_.role == core::Role::Receiver && shows_peer_motion(machine_.state());
}

PeerMotionOutcome Engine::handle_peer_motion(const core::msg::MouseMotion& motion) {
  if (paused() || !shows_peer_motion(machine_.state())) return PeerMotionOutcome::NotHere;
  if (motion.handoff_sequence != inbound_generation_) {
    telemetry_->record_stale();
    return PeerMotionOutcome::Stale;
  }
  motion_.submit(motion);
  return PeerMotionOutcome::Submitted;
}

void Engine::take_peer_entry(const core::msg::EnterScreen& enter) {
  const std::uint64_t generation = machine_.generation();
  if (enter.seq != generation) {
    core::log::debug(kEngineLogTarget, "stale EnterScreen ignored", {{"seq", enter.seq}, {"expected", generation}});
    return;
  }
  if (outbound_handoff_) {
    const std::uint64_t now = wall_now_us();
    HandoffDiagnostic diagnostic;
    diagnostic.entry_y_ratio = outbound_handoff_->y_ratio;
    diagnostic.recorded_at_unix_us = now;
    diagnostic.sequence = outbound_handoff_->sequence;
    diagnostic.elapsed_us = handoff_elapsed_us(outbound_handoff_->started_at_us, now);
    diagnostic.direction = HandoffDirection::Outbound;
    diagnostic.edge = outbound_handoff_->edge;
    diagnostic.phase = HandoffPhase::EnterReceived;
    outputs_.push(std::move(diagnostic));
  }
  // The handoff is over for this computer whether or not the state machine still waited for it.
  apply_control_event(core::ControlEvent::RemoteAcceptedEntry{});
  outbound_handoff_.reset();
}

void Engine::take_peer_refusal(const core::msg::ScreenAck& ack) {
  // Acceptance comes as EnterScreen; a refusal counts only for the current crossing.
  if (ack.accepted || ack.seq != machine_.generation()) return;
  core::log::info(kEngineLogTarget, "the peer refused control; keeping the pointer here");
  apply_control_event(core::ControlEvent::RemoteRejectedEntry{});
  outbound_handoff_.reset();
}

void Engine::take_peer_emergency(std::string_view code) {
  core::log::warn(kEngineLogTarget, "the peer performed an emergency release", {{"code", code}});
  release_peer_inputs();
  if (code == kEmergencyHandbackCode) {
    // The peer's user gave the pointer back to this computer's own devices.
    apply_control_event(core::ControlEvent::PeerHandedBackPointer{});
    run_effect(core::ControlEffect::ParkPointer{});
    reset_pointer_output(true);
  } else if (code == kEmergencyReclaimCode) {
    apply_control_event(core::ControlEvent::PeerReclaimedPointer{});
  }
  outputs_.push(EngineOutput::EmergencyReleaseNotice{});
}

void Engine::ignore_peer_message(const core::Message& message) {
  core::log::debug(kEngineLogTarget, "engine ignored a message", {{"kind", message.kind_name()}});
}

}  // namespace brindlepot::app
