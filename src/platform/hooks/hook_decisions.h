#pragma once

#include <cstdint>
#include <optional>

#include "core/input/key_code.h"
#include "platform/capture_event.h"
#include "platform/hooks/capture_state.h"
#include "platform/capture_stats.h"

// What the low-level hooks and the raw-input window do with each local input event: which event
// goes to the sink and whether the system still sees the input. Kept free of <windows.h> (the
// message numbers are plain integers) so every build tests them; the Windows procedures only
// unpack their records, call these and act on the verdict.
namespace brindlepot::platform {

inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmSysKeyDown = 0x0104;
inline constexpr std::uint32_t kWmSysKeyUp = 0x0105;
inline constexpr std::uint32_t kWmMouseMove = 0x0200;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr std::uint32_t kWmRButtonUp = 0x0205;
inline constexpr std::uint32_t kWmMButtonDown = 0x0207;
inline constexpr std::uint32_t kWmMButtonUp = 0x0208;
inline constexpr std::uint32_t kWmMouseWheel = 0x020A;
inline constexpr std::uint32_t kWmXButtonDown = 0x020B;
inline constexpr std::uint32_t kWmXButtonUp = 0x020C;
inline constexpr std::uint32_t kWmMouseHWheel = 0x020E;

// Written into the extra-information field of every input record our injector sends, so both
// hooks pass our own input through untouched and never capture it again.
inline constexpr std::uint32_t kInjectionMarker = 0x564C4E52;  // "VLNR"

// One Windows wheel notch.
inline constexpr double kWheelDelta = 120.0;

// The verdict on one hook call. `event` goes to the sink (outside any lock); `swallow` hides the
// input from the system, otherwise it is passed on.
struct HookVerdict {
  std::optional<CaptureEvent> event{};
  bool swallow = false;
  // Mouse hook only: put the cursor back on the park point (capturing without raw input).
  bool recenter = false;
  bool operator==(const HookVerdict&) const = default;
};

// The keyboard hook's decision for one key message. `ignored` events (marked by our injector,
// flagged injected by the system, or not a key message) pass untouched.
//
// The emergency chord Control+Alt+Shift+Escape (Meta may be held too) is always swallowed and
// never reported as a key. Only a fresh Escape press yields EmergencyChord: one whose Escape is not
// already down, either as the chord's (the latch) or as an ordinary held key. Every Escape
// release clears the latch, so the next chord works whatever order the keys were let go in.
HookVerdict keyboard_hook_decision(CaptureState& state, CaptureStats& stats, std::uint32_t message,
                                   std::uint32_t virtual_key, bool extended, bool ignored);

// The same decision for a key already translated: for callers that have no message (the mock).
HookVerdict keyboard_hook_key(CaptureState& state, CaptureStats& stats, core::KeyCode key, bool pressed);

// The mouse hook's decision. `point` is the event's screen point, `mouse_data` its mouse-data
// field, `marked` whether our injector sent it (passed on whatever the state; a marked move is
// counted in `marked_moves_seen`).
HookVerdict mouse_hook_decision(CaptureState& state, CaptureStats& stats, std::uint32_t message, PixelPoint point,
                                std::uint32_t mouse_data, bool marked);

// A raw-input keyboard packet with a device and a resolved, usable virtual key, after the caller
// counted it. True when the keyboard hook has since missed a key (the system removed it) and must
// be installed again; after a successful reinstall set hook_key_count to raw_key_count.
bool raw_key_packet_needs_hook_restore(CaptureState& state);

// Raw input's report of a key: none for the media keys, which the keyboard hook reports, and none
// for an Escape the hook just swallowed as the emergency chord's (the hook sees every key event
// before raw input does). Raw input neither detects the chord nor swallows anything.
std::optional<CaptureEvent> raw_input_key(CaptureState& state, CaptureStats& stats, core::KeyCode key, bool pressed);

// Raw input's report of a mouse packet's relative motion (the caller has counted the packet in
// `callbacks`): only while capturing, and none for absolute devices (pen tablets, remote
// sessions) or packets without movement.
std::optional<CaptureEvent> raw_input_motion(CaptureState& state, CaptureStats& stats, std::int32_t dx,
                                             std::int32_t dy, bool absolute);

}  // namespace brindlepot::platform
