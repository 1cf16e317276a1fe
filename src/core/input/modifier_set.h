#pragma once

#include <cstdint>

namespace brindlepot::core {

// The modifiers held with a key, one byte as the wire's Key message carries it. Only the four
// bits below have a meaning; the others are ignored wherever the set is looked at.
using ModifierSet = std::uint8_t;

inline constexpr ModifierSet kModifierShift = 1;
inline constexpr ModifierSet kModifierControl = 2;
inline constexpr ModifierSet kModifierAlt = 4;
inline constexpr ModifierSet kModifierMeta = 8;
inline constexpr ModifierSet kModifierMask = kModifierShift | kModifierControl | kModifierAlt | kModifierMeta;

}  // namespace brindlepot::core
