// The safety pause and its resume, the emergency release, the watchdogs of the periodic tick, and
// the start and end of a session, which share the reset and respect the pause.
#include <string>
#include <utility>

#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/log.h"

namespace brindlepot::app {

void Engine::pause_for_safety(std::string_view reason) {
  if (safety_pause_reason_) return;
  safety_pause_reason_ = std::string(reason);
  capture().set_intercepted_keys({});
  // The cool-down of an emergency release must not end the pause.
  emergency_at_.reset();
  send_safety_pause_status(reason);
  if (auto released = capture().set_capture(false); !released) {
    core::log::error(kEngineLogTarget, "could not fully restore native pointer control during safety pause",
                     {{"error", released.error().message()}});
  }
  apply_control_event(core::ControlEvent::EmergencyRelease{});
  core::log::warn(kEngineLogTarget, "sharing paused; physical input release requested", {{"reason", reason}});
  outputs_.push(EngineOutput::ErrorNotice{std::string(kSafetyPauseCode), std::string(reason)});
}

void Engine::send_safety_pause_status(std::string_view message) {
  send(core::msg::Status{
      .level = core::StatusLevel::Warning, .code = std::string(kSafetyPauseCode), .message = std::string(message)});
}

bool Engine::resume_sharing(bool notify_peer) {
  auto refuse = [this](std::string_view why) {
    send_safety_pause_status(why);
    return false;
  };
  if (operation_stuck()) return refuse(kResumeRefusedStuckOperation);
  if (!injector().input_desktop_available()) {
    pause_for_safety(kPausedProtectedDesktopOnResume);
    return refuse(kResumeRefusedProtectedDesktop);
  }
  last_release_retry_ = clock_->now();
  retry_owed_releases();
  if (!pending_key_releases_.empty()) return refuse(kResumeRefusedOwedReleases);

  if (!std::exchange(safety_pause_reason_, std::nullopt)) return true;
  capture().set_intercepted_keys(intercepted_keys());
  forget_session_handoffs();
  reset_pointer_output(false);
  apply_control_event(core::ControlEvent::ConnectionLost{});
  on_connected(peer_is_macos_);
  if (notify_peer) {
    send(core::msg::Status{.level = core::StatusLevel::Info,
                           .code = std::string(kSafetyResumeCode),
                           .message = std::string(kSafetyResumeMessage)});
  }
  return true;
}

void Engine::handle_emergency_chord() {
  core::log::warn(kEngineLogTarget, "emergency release fired");
  outbound_handoff_.reset();
  inbound_handoff_.reset();
  // The code tells the peer who takes the pointer: the controller reclaims its own devices, the
  // receiver hands the pointer back to the controller.
  const core::ControlState before = machine_.state();
  std::string_view code = kEmergencyReleaseCode;
  if (config_.role == core::Role::Controller &&
      (before == core::ControlState::TransitioningToRemote || before == core::ControlState::Remote)) {
    code = kEmergencyReclaimCode;
  } else if (config_.role == core::Role::Receiver && before == core::ControlState::Local) {
    code = kEmergencyHandbackCode;
  }
  emergency_at_ = clock_->now();
  apply_control_event(core::ControlEvent::EmergencyRelease{});
  send(core::msg::Status{
      .level = core::StatusLevel::Warning, .code = std::string(code), .message = std::string(kEmergencyStatusMessage)});
  outputs_.push(EngineOutput::EmergencyReleaseNotice{});
}

void Engine::tick() {
  if (capture().renew_lease()) pause_for_safety(kPausedLeaseExpired);
  if (operation_stuck()) pause_for_safety(kPausedStuckOperation);
  check_injection_health();

  const core::Instant now = clock_->now();
  if (!pending_key_releases_.empty() && now - last_release_retry_ >= kReleaseRetryInterval &&
      injector().input_desktop_available()) {
    last_release_retry_ = now;
    retry_owed_releases();
  }

  if (paused()) return;
  check_return_edge_cursor();
  if (paused() || machine_.state() != core::ControlState::EmergencyReleased || !emergency_at_ ||
      config_.emergency_cooldown == core::Duration::zero()) {
    return;
  }
  const core::Duration elapsed = now > *emergency_at_ ? now - *emergency_at_ : core::Duration::zero();
  if (elapsed < config_.emergency_cooldown) return;
  emergency_at_.reset();
  apply_control_event(core::ControlEvent::ClearEmergency{});
  outputs_.push(EngineOutput::EmergencyCleared{});
}

void Engine::on_connected(bool peer_is_macos) {
  forwarded_shortcuts_.clear();
  outbound_handoff_.reset();
  inbound_handoff_.reset();
  peer_is_macos_ = peer_is_macos;
  if (paused()) {
    // A newly connected peer learns of the pause; the state machine stays where the pause put it.
    (void)capture().set_capture(false);
    send_safety_pause_status(*safety_pause_reason_);
    return;
  }
  peer_keyboard_.reset(peer_is_macos);
  // Nothing is released here: the state machine's connect effect releases what was injected.
  forwarded_held_.clear();
  peer_held_.clear();
  motion_target_ = {};
  pending_return_edge_.reset();
  reset_pointer_output(false);
  clipboard_.snapshot(adapter_->clipboard());
  apply_control_event(core::ControlEvent::Connected{config_.role == core::Role::Controller});
}

void Engine::on_disconnected() {
  forget_session_handoffs();
  reset_pointer_output(false);
  apply_control_event(core::ControlEvent::ConnectionLost{});
}

void Engine::forget_session_handoffs() {
  forwarded_shortcuts_.clear();
  outbound_handoff_.reset();
  inbound_handoff_.reset();
  motion_target_ = {};
  pending_return_edge_.reset();
}

bool Engine::operation_stuck() const {
  const PointerOutputShared& shared = motion_.shared();
  return app::operation_stuck(shared.operation_started_us.load(), shared.operation_stamp(shared.clock.now()));
}

}  // namespace brindlepot::app
