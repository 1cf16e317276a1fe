#include "platform/hooks/safety_lease.h"

#include <limits>

#include "core/base/log.h"
#include "platform/capture_stats.h"

namespace brindlepot::platform {

SafetyLease::SafetyLease(const core::Clock& clock) : clock_(clock), epoch_(clock.now()) {}

std::uint64_t SafetyLease::now_ms() const {
  const auto elapsed = clock_.now() - epoch_;
  if (elapsed.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::uint64_t SafetyLease::deadline_from_now() const {
  const std::uint64_t now = now_ms();
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return now > kMax - kLeaseMillis ? kMax : now + kLeaseMillis;
}

void SafetyLease::arm() { deadline_ms_.store(deadline_from_now()); }

void SafetyLease::disarm() { deadline_ms_.store(0); }

bool SafetyLease::renew() {
  std::uint64_t current = deadline_ms_.load();
  while (current != 0 && !deadline_ms_.compare_exchange_weak(current, deadline_from_now())) {
  }
  return expired_.exchange(false);
}

bool SafetyLease::expire_if_due() {
  std::uint64_t deadline = deadline_ms_.load();
  if (deadline == 0 || deadline > now_ms()) return false;
  if (!deadline_ms_.compare_exchange_strong(deadline, 0)) return false;
  expired_.store(true);
  return true;
}

bool lease_watchdog_pass(SafetyLease& lease, std::atomic<bool>& capturing, CaptureStats& stats,
                         std::string_view log_target) {
  if (!lease.expire_if_due()) return false;
  capturing.store(false);
  stats.suppressing.store(false);
  core::log::warn(log_target, "capture safety lease expired; physical Windows input released");
  return true;
}

void run_lease_watchdog(const std::atomic<bool>& stop, const core::Clock& clock, SafetyLease& lease,
                        std::atomic<bool>& capturing, CaptureStats& stats, std::string_view log_target) {
  while (!stop.load()) {
    lease_watchdog_pass(lease, capturing, stats, log_target);
    clock.sleep_for(kWatchdogPeriod);
  }
}

}  // namespace brindlepot::platform
