#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "core/input/key_code.h"
#include "core/input/modifier_set.h"
#include "core/input/mouse_button.h"

namespace brindlepot::platform {

// Pointer movement in pixels and the cursor position the movement refers to.
struct PointerMotion {
  double dx = 0.0;
  double dy = 0.0;
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PointerMotion&) const = default;
};

struct ButtonChanged {
  core::MouseButton button = core::MouseButton::Left;
  bool pressed = false;
  bool operator==(const ButtonChanged&) const = default;
};

// Wheel movement in notches: positive dy turns away from the user, positive dx tilts right.
struct WheelScrolled {
  double dx = 0.0;
  double dy = 0.0;
  bool operator==(const WheelScrolled&) const = default;
};

// A key went down or up. `repeat` marks a press of a key already down; `modifiers` is the
// modifier set after this event, so a modifier's own press already carries its bit.
struct KeyChanged {
  core::KeyCode key = core::KeyCode::Unknown;
  bool pressed = false;
  bool repeat = false;
  core::ModifierSet modifiers = 0;
  bool operator==(const KeyChanged&) const = default;
};

// Control+Alt+Shift+Escape: the user's way back to local input.
struct EmergencyChord {
  bool operator==(const EmergencyChord&) const = default;
};

// The system is about to sleep.
struct SystemSuspending {
  bool operator==(const SystemSuspending&) const = default;
};

// One captured local input event; the alternatives' order is the kinds' fixed numbering.
using CaptureEvent =
    std::variant<PointerMotion, ButtonChanged, WheelScrolled, KeyChanged, EmergencyChord, SystemSuspending>;

// "PointerMotion", "ButtonChanged", … for logs.
std::string_view capture_event_kind_name(const CaptureEvent& event);
// `KeyChanged { key: F5, pressed: true, repeat: false, modifiers: 2 }`, …
std::string debug(const CaptureEvent& event);

std::ostream& operator<<(std::ostream& out, const CaptureEvent& event);

}  // namespace brindlepot::platform
