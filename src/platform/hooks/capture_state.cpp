#include "platform/hooks/capture_state.h"

#include <cmath>
#include <limits>

namespace brindlepot::platform {

std::int32_t to_pixel(double coordinate) {
  if (std::isnan(coordinate)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (coordinate <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (coordinate >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(coordinate));
}

}  // namespace brindlepot::platform
