// This computer's own mouse: the crossing at the shared edge while the pointer is here, the
// forwarding of motion, buttons and wheel while it is on the peer, and the events every state
// handles (the emergency chord, the system's suspend notice).
#include <cmath>
#include <utility>

#include "app/engine/control_state_groups.h"
#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/log.h"
#include "core/base/named_choice.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

namespace {

using core::ControlState;
using core::KeyCode;

// The presses the shortcut editor is told about: the keys a slot may be bound to, and keys
// without a name.
bool learnable(KeyCode key) {
  const auto variant = key.variant();
  return (variant >= KeyCode::VolumeUp && variant <= KeyCode::DoNotDisturb) ||
         (variant >= KeyCode::F1 && variant <= KeyCode::F12) || variant == KeyCode::PrintScreen ||
         variant == KeyCode::Unknown;
}

bool finite(double a, double b) {
  return std::isfinite(a) && std::isfinite(b);
}

// A move pinned against this many times in a row at the edge that is not shared suggests the
// arrangement is the wrong way round.
constexpr std::uint32_t kOppositeEdgePushLimit = 14;

}  // namespace

void Engine::handle_local_input(const platform::CaptureEvent& event, std::uint64_t captured_at_us) {
  // Injected positions are accounted for before new local input is judged.
  check_injection_health();

  if (const auto* key = std::get_if<platform::KeyChanged>(&event)) {
    if (key->pressed && !key->repeat && learnable(key->key)) detected_key_ = key->key;
  }
  if (std::holds_alternative<platform::PointerMotion>(event)) local_activity_ = true;
  // During a safety pause this computer's input is its own, the chord included.
  if (paused()) return;

  const ControlState state = machine_.state();
  std::visit(core::Overloaded{
                 [&](const platform::PointerMotion& motion) {
                   if (forwards_input(state)) {
                     forward_motion(motion, captured_at_us);
                   } else if (state == ControlState::Local) {
                     detect_edge_crossing(motion);
                   } else if (finite(motion.x, motion.y)) {
                     cursor_ = {motion.x, motion.y};
                   }
                 },
                 [&](const platform::ButtonChanged& change) {
                   if (forwards_input(state)) forward_button(change, captured_at_us);
                 },
                 [&](const platform::WheelScrolled& wheel) {
                   if (forwards_input(state)) forward_wheel(wheel);
                 },
                 [&](const platform::KeyChanged& key) { handle_local_key(key); },
                 [&](const platform::EmergencyChord&) { handle_emergency_chord(); },
                 [&](const platform::SystemSuspending&) { handle_system_suspending(); },
             },
             event);
}

void Engine::detect_edge_crossing(const platform::PointerMotion& motion) {
  // Fresh local motion overrides a return crossing still waiting for the system cursor.
  pending_return_edge_.reset();
  // A position or motion that is not a number says nothing about the edge, and must not reach
  // the cursor, the diagnostics or the wire.
  if (!finite(motion.x, motion.y) || !finite(motion.dx, motion.dy)) return;

  if (inbound_handoff_) {
    const HandoffTrace trace = *std::exchange(inbound_handoff_, std::nullopt);
    const std::uint64_t now = wall_now_us();
    HandoffDiagnostic diagnostic;
    diagnostic.entry_y_ratio = trace.y_ratio;
    diagnostic.observed_position = HandoffPoint{motion.x, motion.y};
    diagnostic.motion = HandoffMotion{motion.dx, motion.dy};
    diagnostic.recorded_at_unix_us = now;
    diagnostic.sequence = trace.sequence;
    diagnostic.elapsed_us = handoff_elapsed_us(trace.started_at_us, now);
    diagnostic.direction = HandoffDirection::Inbound;
    diagnostic.edge = trace.edge;
    diagnostic.phase = HandoffPhase::FirstLocalMotion;
    outputs_.push(std::move(diagnostic));
  }
  cursor_ = {motion.x, motion.y};
  count_opposite_edge_push(motion);

  const bool in_band = edge_.in_band(motion.x);
  if (!in_band) crossing_retry_at_.reset();
  if (!(edge_.outward(motion.dx) > 0.0) || !in_band) return;
  if (crossing_retry_at_ && clock_->now() < *crossing_retry_at_) return;
  cross_shared_edge(motion.y);
}

void Engine::count_opposite_edge_push(const platform::PointerMotion& motion) {
  const bool pinned = edge_.shared_edge == core::ScreenEdge::Right
                          ? motion.x <= 0.5 && motion.dx <= 0.0
                          : motion.x >= display_.width - 1.5 && motion.dx >= 0.0;
  if (!pinned) {
    opposite_edge_pushes_ = 0;
    return;
  }
  ++opposite_edge_pushes_;
  if (opposite_edge_pushes_ > kOppositeEdgePushLimit) test_drive_.pushed_opposite_edge = true;
}

void Engine::cross_shared_edge(double y) {
  edge_.reset_push();
  const core::ScreenEdge edge = edge_.shared_edge;
  const double y_ratio = edge_y_ratio(y, edge_.metrics.height);
  core::log::info(kEngineLogTarget, "the pointer was pushed through the shared edge",
                  {{"edge", core::variant_name(edge)}});
  auto crossed = apply_control_event(core::ControlEvent::EdgeCrossedOutbound{edge, y_ratio}, OnFailedSuppression::Stop);
  if (crossed) {
    crossing_retry_at_.reset();
    suppression_failure_reported_ = false;
    return;
  }
  // Local input could not be suppressed: handing the pointer over now would make every click and
  // key act on both computers. The pointer stays here and the user learns why.
  crossing_retry_at_ = clock_->now() + kCrossingRetryInterval;
  apply_control_event(core::ControlEvent::RemoteRejectedEntry{});
  if (!std::exchange(suppression_failure_reported_, true)) {
    outputs_.push(EngineOutput::ErrorNotice{std::string(kSuppressionFailedCode), crossed.error().message()});
  }
}

void Engine::forward_motion(const platform::PointerMotion& motion, std::uint64_t captured_at_us) {
  if (motion.dx == 0.0 && motion.dy == 0.0) return;
  // A delta that is not a number would poison the running target of every later sample.
  if (!finite(motion.dx, motion.dy)) return;
  ++forwarded_motion_count_;
  motion_target_.dx += motion.dx;
  motion_target_.dy += motion.dy;
  telemetry_->record_motion_captured(captured_at_us);
  // Unscaled: the receiving computer applies its own motion scale.
  send(core::msg::MouseMotion{.handoff_sequence = machine_.generation(),
                              .sequence = forwarded_motion_count_,
                              .captured_at_us = captured_at_us,
                              .sent_at_us = 0,
                              .target_dx = motion_target_.dx,
                              .target_dy = motion_target_.dy});
}

void Engine::forward_button(const platform::ButtonChanged& change, std::uint64_t captured_at_us) {
  if (change.pressed) test_drive_.clicked_across = true;
  if (!forwarded_held_.set_button(change.button, change.pressed)) return;
  // The peer applies the button where the motion sent so far has taken the pointer.
  send(core::msg::MouseButton{.button = change.button,
                              .pressed = change.pressed,
                              .handoff_sequence = machine_.generation(),
                              .motion_sequence = forwarded_motion_count_,
                              .captured_at_us = captured_at_us,
                              .target_dx = motion_target_.dx,
                              .target_dy = motion_target_.dy});
}

void Engine::forward_wheel(const platform::WheelScrolled& wheel) {
  if (wheel.dx == 0.0 && wheel.dy == 0.0) return;
  if (!finite(wheel.dx, wheel.dy)) return;
  send(core::msg::Scroll{.dx = wheel.dx, .dy = wheel.dy});
}

void Engine::handle_system_suspending() {
  core::log::warn(kEngineLogTarget, "the system is suspending; releasing every held input");
  forwarded_shortcuts_.clear();
  release_peer_inputs();
  if (!forwarded_held_.empty()) {
    forwarded_held_.clear();
    send(core::msg::ReleaseAllInputs{});
  }
  apply_control_event(core::ControlEvent::ConnectionLost{});
}

void Engine::set_key_detection(bool enabled) {
  if (enabled) {
    key_detection_until_ = clock_->now() + kKeyDetectionWindow;
  } else {
    key_detection_until_.reset();
  }
  capture().set_gui_flag(enabled);
}

}  // namespace brindlepot::app
