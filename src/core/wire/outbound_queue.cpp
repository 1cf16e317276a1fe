#include "core/wire/outbound_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace brindlepot::core {

namespace {

std::uint64_t checked_capacity(std::uint64_t capacity) {
  if (capacity == 0) {
    std::fputs("queue capacity must be positive\n", stderr);
    std::abort();
  }
  return capacity;
}

}  // namespace

OutboundQueue::OutboundQueue(std::uint64_t capacity)
    : capacity_(checked_capacity(capacity)),
      slots_(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, kInitialReservation))) {}

std::expected<void, CoreError> OutboundQueue::push(Message message) {
  if (auto* motion = message.get_if<msg::MouseMotion>()) {
    if (length_ > 0) {
      if (auto* tail = slots_[slot(length_ - 1)]->get_if<msg::MouseMotion>()) {
        *tail = *motion;
        tail->sent_at_us = 0;
        ++coalesced_;
        return {};
      }
    }
    if (length_ >= capacity_) {
      ++dropped_;
      return {};
    }
  } else if (length_ >= capacity_) {
    ++dropped_;
    return std::unexpected(CoreError::QueueFull{capacity_});
  }

  if (length_ == slots_.size()) grow();
  slots_[slot(length_)] = std::move(message);
  ++length_;
  ++pushed_;
  return {};
}

std::optional<Message> OutboundQueue::pop() {
  if (length_ == 0) return std::nullopt;
  std::optional<Message> front = std::move(slots_[head_]);
  slots_[head_].reset();
  head_ = (head_ + 1) % slots_.size();
  --length_;
  return front;
}

void OutboundQueue::clear() {
  for (std::size_t i = 0; i < length_; ++i) slots_[slot(i)].reset();
  head_ = 0;
  length_ = 0;
}

void OutboundQueue::grow() {
  const std::size_t grown =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, std::max<std::size_t>(1, slots_.size() * 2)));
  std::vector<std::optional<Message>> larger(grown);
  for (std::size_t i = 0; i < length_; ++i) larger[i] = std::move(slots_[slot(i)]);
  slots_ = std::move(larger);
  head_ = 0;
}

}  // namespace brindlepot::core
