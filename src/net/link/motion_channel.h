#pragma once

#include <cstdint>

#include "core/wire/message_variants.h"

namespace brindlepot::net {

// What the peer link needs of a session's real-time motion channel. The link keeps the channel
// of the running session in its real-time slot: PeerLink::send posts motion to it, status reads
// its figures, and the supervisor stops it when the session ends. Every member is callable from
// any thread.
class MotionChannel {
 public:
  virtual ~MotionChannel() = default;

  // Takes the sample when the channel is active; a sample still unsent is replaced (the newest
  // wins, counted in `replaced`). False means the caller must send the motion reliably.
  virtual bool post(const core::msg::MouseMotion& sample) = 0;
  // Set-up succeeded and the channel has not ended.
  virtual bool active() const = 0;
  // Samples overwritten before they were sent, over the channel's life.
  virtual std::uint64_t replaced() const = 0;
  // Ends the channel and waits for its thread; any number of calls. `post` is false afterwards.
  virtual void stop() = 0;
};

}  // namespace brindlepot::net
