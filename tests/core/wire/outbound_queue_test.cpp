#include "core/wire/outbound_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brindlepot::core {
namespace {

msg::MouseMotion motion(std::uint64_t sequence, double dx = 0.0, std::uint64_t sent_at_us = 0) {
  return {.handoff_sequence = 2,
          .sequence = sequence,
          .captured_at_us = 1000 + sequence,
          .sent_at_us = sent_at_us,
          .target_dx = dx,
          .target_dy = -dx};
}

msg::Key key(KeyCode code) {
  return {code, true, 0, false};
}

struct Counters {
  std::size_t len;
  std::uint64_t pushed;
  std::uint64_t coalesced;
  std::uint64_t dropped;
  bool operator==(const Counters&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "len " << c.len << " pushed " << c.pushed << " coalesced " << c.coalesced << " dropped " << c.dropped;
}

Counters counters(const OutboundQueue& queue) {
  return {queue.len(), queue.pushed(), queue.coalesced(), queue.dropped()};
}

std::vector<Message> drain(OutboundQueue& queue) {
  std::vector<Message> out;
  while (auto message = queue.pop()) out.push_back(std::move(*message));
  return out;
}

TEST(OutboundQueue, AppendsAndPopsInOrder) {
  OutboundQueue queue(8);
  EXPECT_FALSE(queue.pop().has_value());
  EXPECT_EQ(counters(queue), (Counters{0, 0, 0, 0}));

  ASSERT_TRUE(queue.push(motion(1)));
  EXPECT_EQ(counters(queue), (Counters{1, 1, 0, 0}));
  ASSERT_TRUE(queue.push(msg::Status{StatusLevel::Info, "input_runtime_alive_v1", ""}));
  ASSERT_TRUE(queue.push(key(KeyCode::A)));
  EXPECT_EQ(drain(queue), (std::vector<Message>{motion(1), msg::Status{StatusLevel::Info, "input_runtime_alive_v1", ""},
                                                key(KeyCode::A)}));
  EXPECT_EQ(counters(queue), (Counters{0, 3, 0, 0}));
}

TEST(OutboundQueue, MotionMergesIntoMotionAtTheTail) {
  OutboundQueue queue(8);
  ASSERT_TRUE(queue.push(key(KeyCode::A)));
  ASSERT_TRUE(queue.push(motion(1, 5.0, 77)));
  ASSERT_TRUE(queue.push(motion(2, 9.0, 99)));
  EXPECT_EQ(counters(queue), (Counters{2, 2, 1, 0}));
  // The tail carries the newer sequence, capture time and targets, and is not yet stamped.
  EXPECT_EQ(drain(queue), (std::vector<Message>{key(KeyCode::A), motion(2, 9.0, 0)}));
}

TEST(OutboundQueue, MotionNeverOvertakesAnotherMessage) {
  OutboundQueue queue(8);
  ASSERT_TRUE(queue.push(motion(1)));
  const msg::MouseButton button{MouseButton::Left, true, 2, 1, 1500, 0.0, 0.0};
  ASSERT_TRUE(queue.push(button));
  ASSERT_TRUE(queue.push(motion(2)));
  EXPECT_EQ(drain(queue), (std::vector<Message>{motion(1), button, motion(2)}));
}

TEST(OutboundQueue, MergeIgnoresTheCrossingGeneration) {
  OutboundQueue queue(8);
  ASSERT_TRUE(queue.push(motion(1)));
  auto newer = motion(2);
  newer.handoff_sequence = 3;
  ASSERT_TRUE(queue.push(newer));
  EXPECT_EQ(drain(queue), (std::vector<Message>{newer}));
}

TEST(OutboundQueue, FullQueue) {
  OutboundQueue queue(2);
  ASSERT_TRUE(queue.push(key(KeyCode::A)));
  ASSERT_TRUE(queue.push(motion(1)));

  // Merging needs no room.
  ASSERT_TRUE(queue.push(motion(2)));
  EXPECT_EQ(counters(queue), (Counters{2, 2, 1, 0}));

  // Anything else is refused and counted.
  const auto refused = queue.push(key(KeyCode::B));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CoreError(CoreError::QueueFull{2}));
  EXPECT_EQ(refused.error().message(), "outbound queue is full (2 reliable messages pending)");
  EXPECT_EQ(counters(queue), (Counters{2, 2, 1, 1}));

  // Motion behind another message is dropped silently.
  ASSERT_TRUE(queue.pop());
  ASSERT_TRUE(queue.push(key(KeyCode::C)));
  EXPECT_TRUE(queue.push(motion(3)).has_value());
  EXPECT_EQ(counters(queue), (Counters{2, 3, 1, 2}));
  EXPECT_EQ(drain(queue), (std::vector<Message>{motion(2), key(KeyCode::C)}));
}

TEST(OutboundQueue, CapacityOne) {
  OutboundQueue queue(1);
  ASSERT_TRUE(queue.push(motion(1)));
  ASSERT_TRUE(queue.push(motion(2)));
  EXPECT_FALSE(queue.push(key(KeyCode::A)).has_value());
  EXPECT_EQ(counters(queue), (Counters{1, 1, 1, 1}));
  EXPECT_EQ(drain(queue), (std::vector<Message>{motion(2)}));
}

TEST(OutboundQueue, ClearKeepsCountersAndStopsMerging) {
  OutboundQueue queue(4);
  ASSERT_TRUE(queue.push(key(KeyCode::A)));
  ASSERT_TRUE(queue.push(motion(1)));
  ASSERT_TRUE(queue.push(motion(2)));
  queue.clear();
  EXPECT_EQ(counters(queue), (Counters{0, 2, 1, 0}));
  EXPECT_FALSE(queue.pop().has_value());
  ASSERT_TRUE(queue.push(motion(3)));
  EXPECT_EQ(counters(queue), (Counters{1, 3, 1, 0}));
  EXPECT_EQ(queue.capacity(), 4u);
}

TEST(OutboundQueue, GrowsPastItsReservationAndWrapsAround) {
  // Beyond the initial reservation of 1024 slots, with the front moved so the ring wraps.
  OutboundQueue queue(3000);
  std::uint64_t next_in = 0;
  std::uint64_t next_out = 0;
  const auto push_heartbeats = [&](int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(queue.push(msg::Heartbeat{next_in++, 0}));
  };
  const auto pop_heartbeats = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const auto message = queue.pop();
      ASSERT_TRUE(message.has_value());
      ASSERT_EQ(message->get_if<msg::Heartbeat>()->seq, next_out++);
    }
  };
  push_heartbeats(1000);
  pop_heartbeats(600);
  push_heartbeats(2000);  // wraps, then grows with the ring wrapped
  EXPECT_EQ(queue.len(), 2400u);
  pop_heartbeats(2400);
  EXPECT_TRUE(queue.empty());
  push_heartbeats(3000);
  EXPECT_FALSE(queue.push(msg::Heartbeat{0, 0}).has_value());
  pop_heartbeats(3000);
}

TEST(OutboundQueueDeathTest, CapacityZeroIsAProgrammingError) {
  EXPECT_DEATH(OutboundQueue{0}, "queue capacity must be positive");
}

}  // namespace
}  // namespace brindlepot::core
