#pragma once

#include <algorithm>
#include <chrono>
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

// A moment on the UTC calendar, for names and texts that carry a date.
struct UtcTime {
  int year = 1970;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;    // 1 to 31
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// The UTC calendar time of whole seconds since 1970; the epoch itself for any earlier time.
inline UtcTime utc_time(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds moment{seconds(std::max<std::int64_t>(unix_seconds, 0))};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  return UtcTime{.year = static_cast<int>(date.year()),
                 .month = static_cast<unsigned>(date.month()),
                 .day = static_cast<unsigned>(date.day()),
                 .hour = static_cast<unsigned>(time.hours().count()),
                 .minute = static_cast<unsigned>(time.minutes().count()),
                 .second = static_cast<unsigned>(time.seconds().count())};
}

}  // namespace brindlepot::core
