#include "platform/hooks/hook_decisions.h"

#include "platform/hooks/key_mapping.h"

namespace brindlepot::platform {

namespace {

using core::KeyCode;

constexpr core::ModifierSet kChordModifiers = core::kModifierShift | core::kModifierControl | core::kModifierAlt;

void bump(CaptureStats::Counter& counter) { CaptureStats::bump(counter); }

KeyChanged report_key(CaptureState& state, KeyCode key, bool pressed, core::ModifierSet modifiers) {
  const bool repeat = pressed && state.pressed_keys.is_repeat(key);
  state.pressed_keys.track(key, pressed);
  return KeyChanged{key, pressed, repeat, modifiers};
}

std::optional<CaptureEvent> translate_mouse_message(std::uint32_t message, std::uint32_t mouse_data) {
  const auto high_word = static_cast<std::uint16_t>(mouse_data >> 16U);
  const double notches = static_cast<std::int16_t>(high_word) / kWheelDelta;
  switch (message) {
    case kWmLButtonDown:
    case kWmLButtonUp:
      return ButtonChanged{core::MouseButton::Left, message == kWmLButtonDown};
    case kWmRButtonDown:
    case kWmRButtonUp:
      return ButtonChanged{core::MouseButton::Right, message == kWmRButtonDown};
    case kWmMButtonDown:
    case kWmMButtonUp:
      return ButtonChanged{core::MouseButton::Middle, message == kWmMButtonDown};
    case kWmXButtonDown:
    case kWmXButtonUp:
      return ButtonChanged{high_word == 1 ? core::MouseButton::Back : core::MouseButton::Forward,
                           message == kWmXButtonDown};
    case kWmMouseWheel:
      return WheelScrolled{0.0, notches};
    case kWmMouseHWheel:
      return WheelScrolled{notches, 0.0};
    default:
      return std::nullopt;
  }
}

HookVerdict mouse_move(CaptureState& state, CaptureStats& stats, PixelPoint point) {
  HookVerdict verdict;
  const bool capturing = state.capturing.load();
  if (capturing && state.raw_input_active.load()) {
    verdict.swallow = true;  // raw input reports the motion
    return verdict;
  }
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  bool needs_recenter = false;
  if (capturing) {
    const PixelPoint park = state.park_point.load();
    dx = std::int64_t{point.x} - park.x;
    dy = std::int64_t{point.y} - park.y;
    needs_recenter = point != park;
    state.last_position.store(park);
  } else {
    if (state.position_known.load()) {
      const PixelPoint last = state.last_position.load();
      dx = std::int64_t{point.x} - last.x;
      dy = std::int64_t{point.y} - last.y;
    }
    state.last_position.store(point);
  }
  state.position_known.store(true);
  bump(stats.motion_callbacks);
  if (dx == 0 && dy == 0) {
    bump(stats.motion_zero_delta);
  } else {
    bump(stats.motion_dispatched);
    verdict.event = PointerMotion{static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(point.x),
                                  static_cast<double>(point.y)};
  }
  const bool still_capturing = state.capturing.load();
  verdict.recenter = needs_recenter && still_capturing;
  verdict.swallow = still_capturing;
  return verdict;
}

}  // namespace

HookVerdict keyboard_hook_key(CaptureState& state, CaptureStats& stats, KeyCode key, bool pressed) {
  core::ModifierSet modifiers = state.modifiers.load();
  if (modifier_bit(key) != 0) {
    modifiers = apply_modifier(modifiers, key, pressed);
    state.modifiers.store(modifiers);
  } else if (key == KeyCode::Escape) {
    const bool chord_held = (modifiers & kChordModifiers) == kChordModifiers;
    state.chord_escape_swallowed.store(true);
    if (pressed) {
      // An auto-repeat of the chord's Escape, whatever the modifiers do meanwhile.
      if (state.emergency_latch.load()) return HookVerdict{.swallow = true};
      // An Escape already down as an ordinary key stays ordinary until released.
      if (chord_held && !state.pressed_keys.is_repeat(key)) {
        state.emergency_latch.store(true);
        return HookVerdict{.event = EmergencyChord{}, .swallow = true};
      }
    } else if (state.emergency_latch.exchange(false) && chord_held) {
      return HookVerdict{.swallow = true};
    }
    state.chord_escape_swallowed.store(false);
  }

  HookVerdict verdict;
  // With raw input active it reports every key but the media keys, which it leaves to the hook.
  if (!state.raw_input_active.load() || is_media_key(key)) {
    bump(stats.callbacks);
    bump(stats.input_callbacks);
    verdict.event = report_key(state, key, pressed, modifiers);
    bump(stats.input_dispatched);
  }
  // Asked for every event, capturing or not, so the swallowed set stays right across a capture.
  const bool intercepted = state.intercepted_keys.should_swallow(key, pressed, modifiers);
  verdict.swallow = intercepted || state.capturing.load();
  return verdict;
}

HookVerdict keyboard_hook_decision(CaptureState& state, CaptureStats& stats, std::uint32_t message,
                                   std::uint32_t virtual_key, bool extended, bool ignored) {
  if (ignored) return {};
  bool pressed = false;
  switch (message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
      pressed = true;
      break;
    case kWmKeyUp:
    case kWmSysKeyUp:
      break;
    default:
      return {};
  }
  state.hook_key_count.fetch_add(1);
  return keyboard_hook_key(state, stats, virtual_key_to_key(virtual_key, extended), pressed);
}

HookVerdict mouse_hook_decision(CaptureState& state, CaptureStats& stats, std::uint32_t message, PixelPoint point,
                                std::uint32_t mouse_data, bool marked) {
  bump(stats.callbacks);
  if (marked) {
    if (message == kWmMouseMove) state.marked_moves_seen.fetch_add(1, std::memory_order_relaxed);
    return {};
  }
  if (message == kWmMouseMove) return mouse_move(state, stats, point);
  HookVerdict verdict;
  verdict.event = translate_mouse_message(message, mouse_data);
  // While capturing every unmarked mouse message is hidden, also those that report nothing.
  verdict.swallow = state.capturing.load();
  return verdict;
}

bool raw_key_packet_needs_hook_restore(CaptureState& state) {
  const std::uint64_t raw = state.raw_key_count.fetch_add(1) + 1;
  return state.hook_key_count.load() < raw;
}

std::optional<CaptureEvent> raw_input_key(CaptureState& state, CaptureStats& stats, KeyCode key, bool pressed) {
  if (is_media_key(key)) return std::nullopt;
  if (key == KeyCode::Escape && state.chord_escape_swallowed.exchange(false)) return std::nullopt;
  core::ModifierSet modifiers = state.modifiers.load();
  if (modifier_bit(key) != 0) {
    modifiers = apply_modifier(modifiers, key, pressed);
    state.modifiers.store(modifiers);
  }
  KeyChanged event = report_key(state, key, pressed, modifiers);
  bump(stats.input_dispatched);
  return event;
}

std::optional<CaptureEvent> raw_input_motion(CaptureState& state, CaptureStats& stats, std::int32_t dx,
                                             std::int32_t dy, bool absolute) {
  if (!state.capturing.load() || absolute) return std::nullopt;
  bump(stats.motion_callbacks);
  if (dx == 0 && dy == 0) {
    bump(stats.motion_zero_delta);
    return std::nullopt;
  }
  bump(stats.motion_dispatched);
  const PixelPoint at = state.last_position.load();
  return PointerMotion{static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(at.x),
                       static_cast<double>(at.y)};
}

}  // namespace brindlepot::platform
