#include "net/realtime/motion_mailbox.h"

#include <utility>

namespace brindlepot::net {

bool MotionMailbox::post(const core::msg::MouseMotion& sample) {
  if (!active_.load()) return false;
  std::lock_guard lock(mutex_);
  if (slot_) replaced_.fetch_add(1);
  slot_ = sample;
  return true;
}

std::optional<core::msg::MouseMotion> MotionMailbox::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(slot_, std::nullopt);
}

}  // namespace brindlepot::net
