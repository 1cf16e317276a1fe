#include "core/base/unix_time.h"

#include <gtest/gtest.h>

#include "fake_clock.h"

namespace brindlepot::core {
namespace {

TEST(UnixTimeMs, CountsWholeMillisecondsAndNothingBeforeTheEpoch) {
  struct Case {
    std::int64_t unix_us;
    std::uint64_t ms;
  };
  const Case cases[] = {
      {900, 0},                // 1970-01-01T00:00:00.0009
      {1'000'000, 1000},       // one second after the epoch
      {1'000'999, 1000},       // truncated, not rounded
      {-1, 0},                 // a clock set before 1970
      {-5'000'000'000, 0},
  };
  for (const Case& c : cases) {
    test::FakeClock clock(c.unix_us);
    EXPECT_EQ(unix_time_ms(clock), c.ms) << c.unix_us;
  }
}

}  // namespace
}  // namespace brindlepot::core
