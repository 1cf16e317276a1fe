#include "app/pointer_output/pointer_output_shared.h"

#include <chrono>
#include <limits>

namespace brindlepot::app {

std::uint64_t PointerOutputShared::operation_stamp(core::Instant now) const {
  if (now <= start) return 1;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
  const auto elapsed = static_cast<std::uint64_t>(micros);
  return elapsed == std::numeric_limits<std::uint64_t>::max() ? elapsed : elapsed + 1;
}

}  // namespace brindlepot::app
