#include "core/base/wake_signal.h"

namespace brindlepot::core {

void WakeSignal::ring() {
  {
    std::lock_guard lock(mutex_);
    rung_ = true;
  }
  changed_.notify_all();
}

void WakeSignal::clear() {
  std::lock_guard lock(mutex_);
  rung_ = false;
}

bool WakeSignal::wait_for(const Clock& clock, Duration limit) {
  std::unique_lock lock(mutex_);
  const Instant deadline = clock.now() + limit;
  while (!rung_) {
    const Instant now = clock.now();
    if (now >= deadline) return false;
    clock.wait_on(changed_, lock, deadline - now);
  }
  rung_ = false;
  return true;
}

}  // namespace brindlepot::core
