// The peer's keys and buttons injected here, the release of everything injected on its behalf,
// and the pointer output's reports on how injection goes.
#include <set>
#include <utility>

#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/log.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

void Engine::inject_peer_key(core::KeyCode key, bool pressed, core::ModifierSet modifiers, bool repeat) {
  platform::CaptureStats::bump(adapter_->capture_stats()->peer_input_received);
  for (const KeyEvent& event : peer_keyboard_.translate(key, pressed, modifiers, repeat)) {
    // A release still owed for this key goes first, or the system would see a second press.
    if (event.pressed && pending_key_releases_.contains(event.key)) {
      if (auto released = injector().key(event.key, false); !released) {
        report_injection_failure(released.error());
        return;
      }
      pending_key_releases_.erase(event.key);
    }
    peer_held_.set_key(event.key, event.pressed);
    if (auto injected = injector().key(event.key, event.pressed); !injected) {
      if (!event.pressed) pending_key_releases_.insert(event.key);
      report_injection_failure(injected.error());
      return;
    }
  }
}

void Engine::inject_peer_button(const core::msg::MouseMotion& sample, core::MouseButton button, bool pressed) {
  if (!peer_held_.set_button(button, pressed)) return;
  const ButtonOutcome outcome = motion_.button(sample, button, pressed);
  std::visit(core::Overloaded{
                 [](const ButtonOutcome::NotMoved&) {},
                 [&](const ButtonOutcome::Moved& moved) { on_injected_position(moved.move); },
                 [&](const ButtonOutcome::Failed& failed) {
                   // The record goes back to what the system holds.
                   peer_held_.set_button(button, !pressed);
                   report_injection_failure(failed.error);
                 },
             },
             outcome.data());
}

void Engine::report_injection_failure(const platform::PlatformError& error) {
  const std::string text = error.message();
  core::log::warn(kEngineLogTarget, "input injection failed", {{"error", text}});
  outputs_.push(EngineOutput::ErrorNotice{"injection_failed", text});
}

void Engine::check_injection_health() {
  while (std::optional<PointerOutputEvent> event = motion_.try_next_event()) {
    std::visit(core::Overloaded{
                   [&](const PointerOutputEvent::StoppedAccepting&) { pause_for_safety(kPausedMovementRefused); },
                   [&](const PointerOutputEvent::Moved& moved) { on_injected_position(moved.move); },
                   [&](const PointerOutputEvent::InjectionFailed& failed) { report_injection_failure(failed.error); },
                   [](const PointerOutputEvent::Recovered& recovered) {
                     core::log::info(kEngineLogTarget, "input injection recovered after a temporary platform rejection",
                                     {{"failed_attempts", recovered.failures}});
                   },
               },
               event->data());
  }
}

void Engine::forget_pending_exit() {
  pending_return_edge_.reset();
  reset_pointer_output(false);
}

void Engine::release_peer_inputs() {
  std::vector<KeyEvent> events = peer_keyboard_.release_all();
  HeldInputs::Releases drained = peer_held_.drain_releases();
  events.insert(events.end(), drained.keys.begin(), drained.keys.end());

  // A modifier injected for the peer is also in peer_held: released once.
  std::set<core::KeyCode> handled;
  for (const KeyEvent& event : events) {
    if (!handled.insert(event.key).second) continue;
    if (auto released = injector().key(event.key, false)) {
      pending_key_releases_.erase(event.key);
    } else {
      pending_key_releases_.insert(event.key);
      core::log::warn(kEngineLogTarget, "failed to release a key", {{"error", released.error().message()}});
    }
  }
  if (!handled.empty() || !drained.buttons.empty()) {
    core::log::info(kEngineLogTarget, "released every input held on the peer's behalf",
                    {{"keys", handled.size()}, {"buttons", drained.buttons.size()}});
  }
  // Through the pointer output, so that each release follows the motion it has already played.
  for (const core::MouseButton button : drained.buttons) {
    const ButtonOutcome outcome = motion_.button(std::nullopt, button, false);
    if (const auto* failed = outcome.get_if<ButtonOutcome::Failed>()) {
      core::log::warn(kEngineLogTarget, "failed to release a mouse button", {{"error", failed->error.message()}});
    }
  }
}

void Engine::retry_owed_releases() {
  for (auto it = pending_key_releases_.begin(); it != pending_key_releases_.end();) {
    if (injector().key(*it, false)) {
      it = pending_key_releases_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace brindlepot::app
