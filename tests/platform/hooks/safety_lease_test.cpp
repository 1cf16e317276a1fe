#include "platform/hooks/safety_lease.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/base/log.h"
#include "platform/capture_stats.h"
#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kExpired = "capture safety lease expired; physical Windows input released";

class LeaseFixture : public ::testing::Test {
 protected:
  // Runs watchdog passes 100 ms apart, as its thread does, until `limit` has passed; returns when
  // the lease was taken back, measured from now.
  std::optional<std::chrono::milliseconds> watch_for(std::chrono::milliseconds limit) {
    for (std::chrono::milliseconds waited{0}; waited <= limit; waited += kWatchdogPeriod) {
      if (lease_watchdog_pass(lease, capturing, stats, "test")) return waited;
      clock.advance(kWatchdogPeriod);
    }
    return std::nullopt;
  }

  test::FakeClock clock;
  SafetyLease lease{clock};
  std::atomic<bool> capturing{false};
  CaptureStats stats;
};

TEST_F(LeaseFixture, AnUnrenewedLeaseReleasesInputWithinTwoPointOneSeconds) {
  core::log::ScopedCapture logs;
  clock.advance(37ms);  // the watchdog's passes need not line up with the arming
  lease.arm();
  capturing = true;
  stats.suppressing = true;
  const auto released = watch_for(3000ms);
  ASSERT_TRUE(released);
  EXPECT_GE(*released + 37ms, 2000ms);
  EXPECT_LE(*released, 2100ms);
  EXPECT_FALSE(capturing);
  EXPECT_FALSE(stats.suppressing);
  EXPECT_FALSE(lease.armed());
  EXPECT_EQ(logs.sink().count(kExpired), 1U);
  EXPECT_TRUE(lease.renew());
  EXPECT_FALSE(lease.renew());
  // Nothing left to expire.
  EXPECT_FALSE(watch_for(3000ms));
  EXPECT_EQ(logs.sink().count(kExpired), 1U);
}

TEST_F(LeaseFixture, RenewalsKeepItAlive) {
  lease.arm();
  capturing = true;
  for (int tick = 0; tick < 100; ++tick) {
    clock.advance(50ms);
    EXPECT_FALSE(lease.renew());
    EXPECT_FALSE(lease_watchdog_pass(lease, capturing, stats, "test"));
  }
  EXPECT_TRUE(capturing);
  clock.advance(1999ms);
  EXPECT_FALSE(lease.expire_if_due());
  clock.advance(1ms);
  EXPECT_TRUE(lease.expire_if_due());
}

TEST_F(LeaseFixture, RenewingNeverArmsOrRevivesALease) {
  EXPECT_FALSE(lease.renew());
  EXPECT_FALSE(lease.armed());
  lease.arm();
  clock.advance(2000ms);
  EXPECT_TRUE(lease.expire_if_due());
  // The renewal after the expiry reports it and arms nothing.
  EXPECT_TRUE(lease.renew());
  EXPECT_FALSE(lease.armed());
  lease.arm();
  lease.disarm();
  clock.advance(5000ms);
  EXPECT_FALSE(lease.expire_if_due());
  EXPECT_FALSE(lease.renew());
}

TEST_F(LeaseFixture, TheWatchdogLoopEndsOnItsStopFlag) {
  std::atomic<bool> stop{true};
  run_lease_watchdog(stop, clock, lease, capturing, stats, "test");
  EXPECT_EQ(lease.now_ms(), 0U);
}

}  // namespace
}  // namespace brindlepot::platform
