#include "core/base/backoff.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brindlepot::core {
namespace {

double to_seconds(std::chrono::nanoseconds duration) { return std::chrono::duration<double>(duration).count(); }

std::chrono::nanoseconds from_seconds(double seconds) {
  const double nanos = std::round(seconds * 1e9);
  // 2^63 is the first float beyond the largest count; casting it or more would be undefined.
  if (nanos >= 9223372036854775808.0) return std::chrono::nanoseconds::max();
  return std::chrono::nanoseconds(static_cast<std::int64_t>(nanos));
}

}  // namespace

std::optional<std::chrono::nanoseconds> Backoff::next_delay(double r) {
  if (settings_.max_attempts && attempt_ >= *settings_.max_attempts) return std::nullopt;

  const double base =
      to_seconds(settings_.initial_delay) * std::pow(settings_.multiplier, static_cast<double>(attempt_));
  const double max_seconds = to_seconds(settings_.max_delay);
  const double capped = std::isnan(base) ? max_seconds : std::min(base, max_seconds);
  const double j = std::clamp(settings_.jitter, 0.0, 1.0);
  const double u = std::clamp(r, 0.0, 1.0);

  if (attempt_ < std::numeric_limits<std::uint32_t>::max()) ++attempt_;

  double seconds = capped * (1.0 - (1.0 - u) * j);
  if (std::isnan(seconds)) seconds = capped;
  if (!(seconds > 0.0)) return std::chrono::nanoseconds(0);
  return from_seconds(seconds);
}

}  // namespace brindlepot::core
