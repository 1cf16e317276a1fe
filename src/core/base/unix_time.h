#pragma once

#include <cstdint>

#include "core/base/clock.h"

namespace brindlepot::core {

// Wall-clock microseconds since 1970 as every wire stamp, trace and telemetry entry carries them;
// 0 for a clock set before the epoch.
inline std::uint64_t unix_time_us(const Clock& clock) {
  const std::int64_t micros = clock.unix_micros();
  return micros > 0 ? static_cast<std::uint64_t>(micros) : 0;
}

// Whole wall-clock milliseconds since 1970, as settings revisions and records stamp them; 0 for a
// clock set before the epoch.
inline std::uint64_t unix_time_ms(const Clock& clock) { return unix_time_us(clock) / 1000; }

}  // namespace brindlepot::core
