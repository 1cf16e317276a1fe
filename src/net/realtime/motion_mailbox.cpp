#include "net/realtime/motion_mailbox.h"

#include <utility>

namespace brindlepot::net {

bool MotionMailbox::post(const MotionSample& sample) {
  if (!active_.load()) return false;
  std::lock_guard lock(mutex_);
  if (slot_) replaced_.fetch_add(1);
  slot_ = sample;
  return true;
}

std::optional<MotionSample> MotionMailbox::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(slot_, std::nullopt);
}

}  // namespace brindlepot::net
