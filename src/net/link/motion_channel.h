#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/wire/message_variants.h"

namespace brindlepot::net {

// The six fields of a MouseMotion, as the real-time motion channel carries them.
struct MotionSample {
  std::uint64_t handoff_sequence = 0;
  std::uint64_t sequence = 0;
  std::uint64_t captured_at_us = 0;
  std::uint64_t sent_at_us = 0;
  double target_dx = 0.0;
  double target_dy = 0.0;

  static MotionSample from_message(const core::msg::MouseMotion& motion) {
    return {motion.handoff_sequence, motion.sequence,  motion.captured_at_us,
            motion.sent_at_us,       motion.target_dx, motion.target_dy};
  }
  core::msg::MouseMotion to_message() const {
    return {.handoff_sequence = handoff_sequence,
            .sequence = sequence,
            .captured_at_us = captured_at_us,
            .sent_at_us = sent_at_us,
            .target_dx = target_dx,
            .target_dy = target_dy};
  }

  friend bool operator==(const MotionSample&, const MotionSample&) = default;
};

std::ostream& operator<<(std::ostream& out, const MotionSample& sample);

// What the peer link needs of a session's real-time motion channel. The link keeps the channel
// of the running session in its real-time slot: PeerLink::send posts motion to it, status reads
// its figures, and the supervisor stops it when the session ends. Every member is callable from
// any thread.
class MotionChannel {
 public:
  virtual ~MotionChannel() = default;

  // Takes the sample when the channel is active; a sample still unsent is replaced (the newest
  // wins, counted in `replaced`). False means the caller must send the motion reliably.
  virtual bool post(const MotionSample& sample) = 0;
  // Set-up succeeded and the channel has not ended.
  virtual bool active() const = 0;
  // Samples overwritten before they were sent, over the channel's life.
  virtual std::uint64_t replaced() const = 0;
  // Ends the channel and waits for its thread; any number of calls. `post` is false afterwards.
  virtual void stop() = 0;
};

}  // namespace brindlepot::net
