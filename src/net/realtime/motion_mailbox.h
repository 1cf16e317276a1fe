#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "net/realtime/motion_datagram.h"

namespace brindlepot::net {

// The one-slot mailbox between the threads that send pointer motion and the motion channel's
// thread, with the channel's `active` flag: only the newest unsent sample is kept. Shared through
// a std::shared_ptr by the channel, its thread and the link's real-time slot.
class MotionMailbox {
 public:
  // Stores the sample, replacing an unsent one; false (nothing stored, nothing counted) while the
  // channel is not active, so the caller sends the motion by the reliable path.
  bool post(const core::msg::MouseMotion& sample);
  // Empties the slot.
  std::optional<core::msg::MouseMotion> take();

  bool active() const { return active_.load(); }
  void set_active(bool active) { active_.store(active); }
  // Samples overwritten before they were sent, over the channel's life.
  std::uint64_t replaced() const { return replaced_.load(); }

 private:
  std::mutex mutex_;
  std::optional<core::msg::MouseMotion> slot_;
  std::atomic<std::uint64_t> replaced_{0};
  std::atomic<bool> active_{false};
};

}  // namespace brindlepot::net
