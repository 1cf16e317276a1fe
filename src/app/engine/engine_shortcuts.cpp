// This computer's own keys: forwarded to the peer while the pointer is there, shortcut actions
// performed here or on the peer, and the Dictate key reported to dictation. A shortcut key is
// remembered from its press to its release, so its release is consumed on the side that consumed
// its press, whatever the pointer did in between.
#include "app/engine/control_state_groups.h"
#include "app/engine/engine.h"
#include "platform/hooks/keyboard_actions.h"

namespace brindlepot::app {

namespace {

using core::KeyboardAction;
using core::KeyCode;

// Keys that mean something only to a Mac's own system and are not typed on the peer.
bool never_forwarded(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::BrightnessUp:
    case KeyCode::BrightnessDown:
    case KeyCode::MissionControl:
    case KeyCode::Launchpad:
    case KeyCode::Search:
    case KeyCode::Dictation:
    case KeyCode::DoNotDisturb:
      return true;
    default:
      return false;
  }
}

// Held down, these act again on every auto-repeat; every other shortcut acts once per press.
bool repeatable(KeyboardAction action) {
  return action == KeyboardAction::VolumeUp || action == KeyboardAction::VolumeDown ||
         action == KeyboardAction::BrightnessUp || action == KeyboardAction::BrightnessDown;
}

}  // namespace

void Engine::handle_local_key(const platform::KeyChanged& key) {
  if (!key.pressed) {
    std::optional<KeyboardAction> released;
    if (auto forwarded = forwarded_shortcuts_.find(key.key); forwarded != forwarded_shortcuts_.end()) {
      released = forwarded->second.action;
      forwarded_shortcuts_.erase(forwarded);
    } else if (auto local = local_shortcuts_.find(key.key); local != local_shortcuts_.end()) {
      released = local->second;
      local_shortcuts_.erase(local);
    }
    if (released) {
      if (*released == KeyboardAction::Dictate && dictate_held_) {
        dictate_held_ = false;
        outputs_.push(EngineOutput::DictateKey{.pressed = false, .local_only = false});
      }
      return;
    }
  } else if (key.key == KeyCode::Escape && !key.repeat && dictate_held_) {
    outputs_.push(EngineOutput::DictationCancel{});
  }

  if (forwards_input(machine_.state())) {
    forward_key(key);
  } else if (key.pressed) {
    run_local_shortcut(key);
  }
}

void Engine::forward_key(const platform::KeyChanged& key) {
  if (auto shortcut = forwarded_shortcuts_.find(key.key); shortcut != forwarded_shortcuts_.end()) {
    // A held repeatable shortcut repeats, but only within the crossing that started it.
    const ForwardedShortcut& held = shortcut->second;
    if (key.pressed && key.repeat && repeatable(held.action) && held.generation == machine_.generation()) {
      send(core::msg::KeyboardAction{.action = held.action, .handoff_sequence = held.generation});
    }
    return;
  }
  if (key.pressed && !forwarded_held_.contains_key(key.key)) {
    // Media keys stand for their built-in action even while the profile is off.
    if (auto action = config_.keyboard.action_for_key_event(key.key, key.modifiers)) {
      if (key.repeat) return;
      const std::uint64_t generation = machine_.generation();
      forwarded_shortcuts_.insert_or_assign(key.key, ForwardedShortcut{*action, generation});
      if (*action == KeyboardAction::Dictate) {
        // The pointer is on the peer, so the dictation may serve the peer.
        if (!std::exchange(dictate_held_, true)) {
          outputs_.push(EngineOutput::DictateKey{.pressed = true, .local_only = false});
        }
        return;
      }
      send(core::msg::KeyboardAction{.action = *action, .handoff_sequence = generation});
      return;
    }
  }
  forward_plain_key(key);
}

void Engine::forward_plain_key(const platform::KeyChanged& key) {
  if (never_forwarded(key.key)) return;
  if (key.pressed) {
    const bool changed = forwarded_held_.set_key(key.key, true);
    const bool repeat = key.repeat && !changed;
    if (key.key == KeyCode::Backspace && repeat) test_drive_.backspace_held = true;
    // A second press of a held key without the repeat flag says nothing new.
    if (!changed && !key.repeat) return;
    send(core::msg::Key{.key = key.key, .pressed = true, .modifiers = key.modifiers, .repeat = repeat});
    return;
  }
  if (!forwarded_held_.set_key(key.key, false)) return;
  send(core::msg::Key{.key = key.key, .pressed = false, .modifiers = key.modifiers, .repeat = false});
}

void Engine::run_local_shortcut(const platform::KeyChanged& key) {
  // The shortcut editor is learning keys: a bound key must not also act.
  if (key_detection_until_ && *key_detection_until_ > clock_->now()) return;
  if (auto held = local_shortcuts_.find(key.key); held != local_shortcuts_.end()) {
    if (key.repeat && repeatable(held->second)) perform_action_here(held->second);
    return;
  }
  const std::optional<KeyboardAction> action = config_.keyboard.action_for_key(key.key, key.modifiers);
  if (!action || key.repeat) return;
  local_shortcuts_.insert_or_assign(key.key, *action);
  if (*action == KeyboardAction::Dictate) {
    if (!std::exchange(dictate_held_, true)) {
      outputs_.push(EngineOutput::DictateKey{.pressed = true, .local_only = true});
    }
    return;
  }
  perform_action_here(*action);
}

void Engine::perform_action_here(KeyboardAction action) {
  if (auto performed = platform::perform_keyboard_action(injector(), config_.is_macos, action, pending_key_releases_);
      !performed) {
    report_injection_failure(performed.error());
  }
}

}  // namespace brindlepot::app
