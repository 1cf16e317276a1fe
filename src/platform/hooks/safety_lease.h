#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/base/clock.h"

namespace brindlepot::platform {

struct CaptureStats;

// How long suppression survives without a renewal, and how often the watchdog looks.
inline constexpr std::uint64_t kLeaseMillis = 2000;
inline constexpr std::chrono::milliseconds kWatchdogPeriod{100};

// The safety lease on local-input suppression: a stalled engine that stops renewing it cannot keep
// the user locked out for more than about two seconds. Times are whole milliseconds since the
// lease was made; a deadline of 0 means no lease. The deadline changes only by compare-and-set,
// so an expiry, a renewal and a switch-off can race without a renewal reviving an expired lease.
class SafetyLease {
 public:
  explicit SafetyLease(const core::Clock& clock);

  // Milliseconds since the lease was made (0 should the clock read earlier).
  std::uint64_t now_ms() const;
  // Deadline := now + kLeaseMillis (saturating).
  void arm();
  void disarm();
  // Extends an armed lease; never arms one. Returns whether the lease expired since the previous
  // call, and clears that indication.
  bool renew();
  // The watchdog's check: a due lease is taken back (deadline 0) and marked expired. True when
  // this call expired it.
  bool expire_if_due();

  std::uint64_t deadline_ms() const { return deadline_ms_.load(); }
  // The clock the lease reads, for the watchdog that paces itself on it.
  const core::Clock& clock() const { return clock_; }
  bool armed() const { return deadline_ms() != 0; }

 private:
  std::uint64_t deadline_from_now() const;

  const core::Clock& clock_;
  core::Instant epoch_;
  std::atomic<std::uint64_t> deadline_ms_{0};
  std::atomic<bool> expired_{false};
};

// One pass of the watchdog: when the lease is due, local input is given back (`capturing` and the
// stats' suppressing flag cleared) and the warning logged under `log_target`. True when this pass
// released input.
bool lease_watchdog_pass(SafetyLease& lease, std::atomic<bool>& capturing, CaptureStats& stats,
                         std::string_view log_target);

// The watchdog thread's body: a pass every kWatchdogPeriod until `stop` is set (tested before each
// pass), sleeping on `clock`.
void run_lease_watchdog(const std::atomic<bool>& stop, const core::Clock& clock, SafetyLease& lease,
                        std::atomic<bool>& capturing, CaptureStats& stats, std::string_view log_target);

}  // namespace brindlepot::platform
