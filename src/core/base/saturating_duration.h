#pragma once

#include <chrono>
#include <ratio>

namespace brindlepot::core {

// `value` in the finer unit `To`, held to To's range: a count that would not fit gives To's
// largest (or smallest) duration instead of wrapping into a wrong sign.
template <class To, class Rep, class Period>
constexpr To saturating_duration_cast(std::chrono::duration<Rep, Period> value) {
  static_assert(std::ratio_less_equal_v<typename To::period, Period>, "only conversions to a finer unit can overflow");
  using From = std::chrono::duration<Rep, Period>;
  if (value > std::chrono::duration_cast<From>(To::max())) return To::max();
  if (value < std::chrono::duration_cast<From>(To::min())) return To::min();
  return std::chrono::duration_cast<To>(value);
}

}  // namespace brindlepot::core
