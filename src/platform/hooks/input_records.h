#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "core/input/mouse_button.h"

// The input records the injector hands to SendInput, free of <windows.h> so every build tests
// what is sent. The Win32 side copies them into INPUT structures, time 0 and the injection marker
// in each.
namespace brindlepot::platform {

inline constexpr std::uint32_t kMouseMove = 0x0001;
inline constexpr std::uint32_t kMouseLeftDown = 0x0002;
inline constexpr std::uint32_t kMouseLeftUp = 0x0004;
inline constexpr std::uint32_t kMouseRightDown = 0x0008;
inline constexpr std::uint32_t kMouseRightUp = 0x0010;
inline constexpr std::uint32_t kMouseMiddleDown = 0x0020;
inline constexpr std::uint32_t kMouseMiddleUp = 0x0040;
inline constexpr std::uint32_t kMouseXDown = 0x0080;
inline constexpr std::uint32_t kMouseXUp = 0x0100;
inline constexpr std::uint32_t kMouseWheel = 0x0800;
inline constexpr std::uint32_t kMouseHWheel = 0x1000;
inline constexpr std::uint32_t kMouseAbsolute = 0x8000;

inline constexpr std::uint32_t kKeyExtended = 0x0001;
inline constexpr std::uint32_t kKeyUp = 0x0002;
inline constexpr std::uint32_t kKeyUnicode = 0x0004;

// SendInput takes at most this many records per call from us (128 typed UTF-16 code units).
inline constexpr std::size_t kMaxRecordsPerBatch = 256;

struct MouseRecord {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  // Signed: wheel turns away from the user are negative.
  std::int32_t mouse_data = 0;
  std::uint32_t flags = 0;
  bool operator==(const MouseRecord&) const = default;
};

struct KeyboardRecord {
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  std::uint32_t flags = 0;
  bool operator==(const KeyboardRecord&) const = default;
};

using InputRecord = std::variant<MouseRecord, KeyboardRecord>;

// The record that presses or releases one mouse button.
MouseRecord button_record(core::MouseButton button, bool pressed);

// A wheel turn in notches as mouse data: × 120, rounded half away from zero, clamped to 32 bits;
// a non-number gives 0.
std::int32_t wheel_amount(double notches);

// The vertical record first, then the horizontal one; none for an axis that is 0 (a non-number
// is not 0 and is sent as 0).
std::vector<InputRecord> wheel_records(double dx, double dy);

// A down and an up Unicode record per UTF-16 code unit, control characters (U+0000 to U+001F and
// U+007F to U+009F, line breaks and tabs too) typed as spaces; ill-formed bytes as U+FFFD.
std::vector<InputRecord> text_records(std::string_view text);

}  // namespace brindlepot::platform
