#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/base/core_error.h"
#include "core/wire/message.h"

namespace brindlepot::core {

// The bounded first-in-first-out list between everything that sends to the peer over the
// reliable channel and the link's writer. A MouseMotion merges into a MouseMotion still waiting
// at the tail (it carries the running target since the crossing, so the newer one supersedes the
// older), which keeps a burst of motion to one slot while the writer is busy. A full queue drops
// motion silently and refuses everything else with QueueFull.
//
// Not synchronised: the owner (the peer link) guards it with its own lock. The counters only grow
// and survive clear(), so they add up over every connection of one link; each push moves exactly
// one of them.
class OutboundQueue {
 public:
  // The capacity must be at least 1; 0 is a programming error that stops the program with
  // "queue capacity must be positive" (settings validation refuses it before a link is built).
  explicit OutboundQueue(std::uint64_t capacity);

  // Takes the message; one that is not appended is destroyed inside the call.
  std::expected<void, CoreError> push(Message message);
  // The oldest message, or none when empty.
  std::optional<Message> pop();
  // Destroys every waiting message; capacity and counters are unchanged.
  void clear();

  std::size_t len() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::uint64_t capacity() const { return capacity_; }
  std::uint64_t coalesced() const { return coalesced_; }
  std::uint64_t pushed() const { return pushed_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  static constexpr std::size_t kInitialReservation = 1024;

  std::size_t slot(std::size_t position) const { return (head_ + position) % slots_.size(); }
  void grow();

  std::uint64_t capacity_;
  // A circular buffer: length_ messages starting at head_, wrapping at the end of slots_.
  std::vector<std::optional<Message>> slots_;
  std::size_t head_ = 0;
  std::size_t length_ = 0;
  std::uint64_t coalesced_ = 0;
  std::uint64_t pushed_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace brindlepot::core
