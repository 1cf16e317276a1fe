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
// In double, value + 0.5 is exact for every float, so truncating it rounds exactly; no library
// call (std::round is one per channel of every pixel, and mingw's gives 1 just below 0.5) and no
// branch, so frame conversion stays cheap.
inline std::uint8_t round_to_byte(float value) {
  double held = static_cast<double>(value);
  held = held > 0.0 ? held : 0.0;  // NaN fails the comparison and becomes 0
  held = held < 255.0 ? held : 255.0;
  return static_cast<std::uint8_t>(static_cast<int>(held + 0.5));
}

}  // namespace brindlepot::platform
