#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The numeric conversions the overlay renderers share: each pixel byte and frame side is fixed
// by them, so both renderers must convert the same way.
namespace brindlepot::platform {

// A float to a signed 32-bit value: out-of-range values stick at the nearest end, NaN gives 0.
inline std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// A float to an unsigned 32-bit value, the same way (negative values give 0).
inline std::uint32_t saturate_u32(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

// One colour byte: rounded half away from zero, then held to 0..255 (NaN gives 0).
// The fraction of a held value is exact in float, so comparing it with 0.5 rounds exactly; no
// library call (std::round is one per channel of every pixel, and mingw's gives 1 just below 0.5)
// and no branch.
inline std::uint8_t round_to_byte(float value) {
  float held = value > 0.0F ? value : 0.0F;  // NaN fails the comparison and becomes 0
  held = held < 255.0F ? held : 255.0F;
  const int whole = static_cast<int>(held);
  return static_cast<std::uint8_t>(whole + static_cast<int>(held - static_cast<float>(whole) >= 0.5F));
}

}  // namespace brindlepot::platform
