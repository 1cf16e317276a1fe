#pragma once

#include <cstdint>
#include <optional>

#include "core/input/key_code.h"
#include "core/input/modifier_set.h"

// Translation between KeyCode and Windows virtual-key codes, kept free of <windows.h> so the
// tables are tested on every build.
namespace brindlepot::platform {

// The side-neutral modifier codes Windows reports before it tells the sides apart, and the
// sided ones they resolve to.
inline constexpr std::uint32_t kVkShift = 0x10;
inline constexpr std::uint32_t kVkControl = 0x11;
inline constexpr std::uint32_t kVkMenu = 0x12;
inline constexpr std::uint32_t kVkReturn = 0x0D;
inline constexpr std::uint32_t kVkBrowserSearch = 0xAA;
inline constexpr std::uint32_t kVkLShift = 0xA0;
inline constexpr std::uint32_t kVkRShift = 0xA1;
inline constexpr std::uint32_t kVkLControl = 0xA2;
inline constexpr std::uint32_t kVkRControl = 0xA3;
inline constexpr std::uint32_t kVkLMenu = 0xA4;
inline constexpr std::uint32_t kVkRMenu = 0xA5;

struct VirtualKey {
  std::uint16_t code = 0;
  // Sent with the extended-key flag (the grey navigation keys, the right-hand modifiers, …).
  bool extended = false;
  bool operator==(const VirtualKey&) const = default;
};

// The virtual key to inject for a key; none for keys Windows has no key for (Search, the
// brightness keys, Unknown, …).
std::optional<VirtualKey> key_to_virtual_key(core::KeyCode key);

// The key a captured virtual key stands for; never fails: anything without a name, the
// side-neutral modifiers included, becomes Unknown carrying the code. Only VK_RETURN looks at the
// extended flag (NumpadEnter when set).
core::KeyCode virtual_key_to_key(std::uint32_t virtual_key, bool extended);

// The modifier bit of a modifier key (left and right share one), 0 for every other key.
core::ModifierSet modifier_bit(core::KeyCode key);

// The modifier set after a key event: the key's bit set on a press, cleared on a release.
core::ModifierSet apply_modifier(core::ModifierSet modifiers, core::KeyCode key, bool pressed);

// The seven media keys, which the keyboard hook reports even while raw input reports the rest.
bool is_media_key(core::KeyCode key);

// The sided virtual key of a raw-input keyboard packet: VK_SHIFT by its make code (0x36 is the
// right Shift), VK_CONTROL and VK_MENU by the E0 prefix. None for the codes raw input uses for
// "no key" (0 and 0xFF).
std::optional<std::uint32_t> resolve_raw_virtual_key(std::uint32_t virtual_key, std::uint16_t make_code, bool e0);

}  // namespace brindlepot::platform
