#pragma once

#include <condition_variable>
#include <mutex>

#include "core/base/clock.h"

namespace brindlepot::core {

// A doorbell for one waiting thread: any number of producers ring it, its owner waits for a ring
// or a time limit. A ring that comes while nobody waits is kept for the next wait, so work that
// arrives between the owner's last look at its queues and its wait is never slept through.
class WakeSignal {
 public:
  void ring();
  // Forgets a kept ring: the owner is about to look at everything that could have rung.
  void clear();
  // True when rung (the ring is used up), false when `limit` passed on `clock` first.
  bool wait_for(const Clock& clock, Duration limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool rung_ = false;
};

}  // namespace brindlepot::core
