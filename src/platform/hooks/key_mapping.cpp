#include "platform/hooks/key_mapping.h"

#include <array>

namespace brindlepot::platform {

namespace {

using core::KeyCode;

struct Row {
  KeyCode::Variant key;
  std::uint16_t code;
  bool extended;
};

// Every key outside the four ranges that follow a rule, in KeyCode order.
constexpr auto kRows = std::to_array<Row>({
    {KeyCode::Minus, 0xBD, false},
    {KeyCode::Equal, 0xBB, false},
    {KeyCode::BracketLeft, 0xDB, false},
    {KeyCode::BracketRight, 0xDD, false},
    {KeyCode::Backslash, 0xDC, false},
    {KeyCode::Semicolon, 0xBA, false},
    {KeyCode::Quote, 0xDE, false},
    {KeyCode::Backquote, 0xC0, false},
    {KeyCode::Comma, 0xBC, false},
    {KeyCode::Period, 0xBE, false},
    {KeyCode::Slash, 0xBF, false},
    {KeyCode::Space, 0x20, false},
    {KeyCode::Tab, 0x09, false},
    {KeyCode::Enter, 0x0D, false},
    {KeyCode::Backspace, 0x08, false},
    {KeyCode::Delete, 0x2E, true},
    {KeyCode::Insert, 0x2D, true},
    {KeyCode::Escape, 0x1B, false},
    {KeyCode::Home, 0x24, true},
    {KeyCode::End, 0x23, true},
    {KeyCode::PageUp, 0x21, true},
    {KeyCode::PageDown, 0x22, true},
    {KeyCode::ArrowUp, 0x26, true},
    {KeyCode::ArrowDown, 0x28, true},
    {KeyCode::ArrowLeft, 0x25, true},
    {KeyCode::ArrowRight, 0x27, true},
    {KeyCode::CapsLock, 0x14, false},
    {KeyCode::NumLock, 0x90, false},
    {KeyCode::ScrollLock, 0x91, false},
    {KeyCode::PrintScreen, 0x2C, true},
    {KeyCode::Pause, 0x13, false},
    {KeyCode::ContextMenu, 0x5D, true},
    {KeyCode::VolumeUp, 0xAF, true},
    {KeyCode::VolumeDown, 0xAE, true},
    {KeyCode::VolumeMute, 0xAD, true},
    {KeyCode::MediaPlayPause, 0xB3, true},
    {KeyCode::MediaNext, 0xB0, true},
    {KeyCode::MediaPrevious, 0xB1, true},
    {KeyCode::LaunchCalculator, 0xB7, true},
    {KeyCode::NumpadAdd, 0x6B, false},
    {KeyCode::NumpadSubtract, 0x6D, false},
    {KeyCode::NumpadMultiply, 0x6A, false},
    {KeyCode::NumpadDivide, 0x6F, true},
    {KeyCode::NumpadDecimal, 0x6E, false},
    {KeyCode::NumpadEnter, 0x0D, true},
    {KeyCode::ShiftLeft, 0xA0, false},
    {KeyCode::ShiftRight, 0xA1, false},
    {KeyCode::ControlLeft, 0xA2, false},
    {KeyCode::ControlRight, 0xA3, true},
    {KeyCode::AltLeft, 0xA4, false},
    {KeyCode::AltRight, 0xA5, true},
    {KeyCode::MetaLeft, 0x5B, true},
    {KeyCode::MetaRight, 0x5C, true},
    // Reached only by virtual_key_to_key: Windows has a search key but nothing injects Search.
    {KeyCode::Search, static_cast<std::uint16_t>(kVkBrowserSearch), false},
});

// A contiguous run of KeyCodes over a contiguous run of virtual keys.
struct Range {
  KeyCode::Variant first_key;
  std::uint16_t first_code;
  std::uint16_t count;
};

constexpr auto kRanges = std::to_array<Range>({
    {KeyCode::A, 0x41, 26},
    {KeyCode::Digit0, 0x30, 10},
    {KeyCode::Numpad0, 0x60, 10},
    {KeyCode::F1, 0x70, 20},
});

}  // namespace

std::optional<VirtualKey> key_to_virtual_key(KeyCode key) {
  if (key.is_unknown() || key == KeyCode::Search) return std::nullopt;
  const auto index = key.index();
  for (const Range& range : kRanges) {
    const auto first = static_cast<std::size_t>(range.first_key);
    if (index >= first && index < first + range.count) {
      return VirtualKey{static_cast<std::uint16_t>(range.first_code + (index - first)), false};
    }
  }
  for (const Row& row : kRows) {
    if (row.key == key.variant()) return VirtualKey{row.code, row.extended};
  }
  return std::nullopt;
}

KeyCode virtual_key_to_key(std::uint32_t virtual_key, bool extended) {
  for (const Range& range : kRanges) {
    if (virtual_key >= range.first_code && virtual_key < static_cast<std::uint32_t>(range.first_code + range.count)) {
      return static_cast<KeyCode::Variant>(static_cast<std::size_t>(range.first_key) + (virtual_key - range.first_code));
    }
  }
  if (virtual_key == kVkReturn) return extended ? KeyCode::NumpadEnter : KeyCode::Enter;
  for (const Row& row : kRows) {
    if (row.code == virtual_key) return row.key;
  }
  return KeyCode::unknown(virtual_key);
}

core::ModifierSet modifier_bit(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::ShiftLeft:
    case KeyCode::ShiftRight:
      return core::kModifierShift;
    case KeyCode::ControlLeft:
    case KeyCode::ControlRight:
      return core::kModifierControl;
    case KeyCode::AltLeft:
    case KeyCode::AltRight:
      return core::kModifierAlt;
    case KeyCode::MetaLeft:
    case KeyCode::MetaRight:
      return core::kModifierMeta;
    default:
      return 0;
  }
}

core::ModifierSet apply_modifier(core::ModifierSet modifiers, KeyCode key, bool pressed) {
  const core::ModifierSet bit = modifier_bit(key);
  return static_cast<core::ModifierSet>(pressed ? (modifiers | bit) : (modifiers & ~bit));
}

bool is_media_key(KeyCode key) {
  switch (key.variant()) {
    case KeyCode::VolumeUp:
    case KeyCode::VolumeDown:
    case KeyCode::VolumeMute:
    case KeyCode::MediaPlayPause:
    case KeyCode::MediaNext:
    case KeyCode::MediaPrevious:
    case KeyCode::LaunchCalculator:
      return true;
    default:
      return false;
  }
}

std::optional<std::uint32_t> resolve_raw_virtual_key(std::uint32_t virtual_key, std::uint16_t make_code, bool e0) {
  constexpr std::uint16_t kRightShiftMakeCode = 0x36;
  switch (virtual_key) {
    case 0x00:
    case 0xFF:
      return std::nullopt;
    case kVkShift:
      return make_code == kRightShiftMakeCode ? kVkRShift : kVkLShift;
    case kVkControl:
      return e0 ? kVkRControl : kVkLControl;
    case kVkMenu:
      return e0 ? kVkRMenu : kVkLMenu;
    default:
      return virtual_key;
  }
}

}  // namespace brindlepot::platform
