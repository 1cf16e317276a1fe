#include "core/base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/eventually.h"

namespace brindlepot::core {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderFromManySenders) {
  auto [tx, rx] = make_channel<int>();
  constexpr int kPerSender = 1000;
  std::vector<std::jthread> senders;
  for (int s = 0; s < 4; ++s) {
    senders.emplace_back([tx = tx, s]() mutable {
      for (int i = 0; i < kPerSender; ++i) ASSERT_TRUE(tx.send(s * kPerSender + i));
    });
  }
  { auto drop = std::move(tx); }
  std::vector<int> last(4, -1);
  int received = 0;
  while (auto v = rx.recv()) {
    const int sender = *v / kPerSender;
    EXPECT_GT(*v, last[sender]) << "order within one sender is kept";
    last[sender] = *v;
    ++received;
  }
  EXPECT_EQ(received, 4 * kPerSender);  // recv() ended only after the last sender went
}

TEST(Channel, ClosesWhenLastSenderGoes) {
  auto [tx, rx] = make_channel<std::string>();
  auto copy = tx;
  ASSERT_TRUE(tx.send("kept"));
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv().value(), "kept");
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty) << "one sender still alive";
  { auto gone = std::move(copy); }
  EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);
  EXPECT_EQ(rx.recv_for(1ms).error(), RecvError::Closed);
  EXPECT_FALSE(rx.recv().has_value());
}

TEST(Channel, TimedReceiveTimesOut) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.recv_for(1ms).error(), RecvError::TimedOut);
  ASSERT_TRUE(tx.send(7));
  EXPECT_EQ(rx.recv_for(1ms).value(), 7);
}

TEST(Channel, SendsFailOnceReceiverIsGone) {
  auto [tx, rx] = make_channel<int>(1);
  { auto gone = std::move(rx); }
  int v = 1;
  EXPECT_EQ(tx.send(std::move(v)).error(), SendError::Disconnected);
  EXPECT_EQ(tx.try_send(2).error(), SendError::Disconnected);
  EXPECT_EQ(tx.send_forced(3).error(), SendError::Disconnected);
  std::atomic<bool> stop{false};
  EXPECT_EQ(tx.send_timeout(4, 1ms, stop).error(), SendError::Disconnected);
  EXPECT_FALSE(tx.receiver_alive());
}

TEST(Channel, BoundedSendsRespectCapacity) {
  auto [tx, rx] = make_channel<std::unique_ptr<int>>(2);
  std::atomic<bool> stop{false};
  ASSERT_TRUE(tx.try_send(std::make_unique<int>(1)));
  ASSERT_TRUE(tx.send_timeout(std::make_unique<int>(2), 1ms, stop));

  auto third = std::make_unique<int>(3);
  EXPECT_EQ(tx.try_send(std::move(third)).error(), SendError::Full);
  ASSERT_NE(third, nullptr) << "a refused value stays with the caller";
  EXPECT_EQ(tx.send_timeout(std::move(third), 5ms, stop).error(), SendError::Full);
  ASSERT_NE(third, nullptr);

  ASSERT_TRUE(tx.send_forced(std::move(third))) << "forced sends ignore the capacity";
  EXPECT_EQ(rx.size(), 3u);
  EXPECT_EQ(*rx.try_recv().value(), 1);
  EXPECT_EQ(*rx.try_recv().value(), 2);
  EXPECT_EQ(*rx.try_recv().value(), 3);
}

TEST(Channel, TimedSendWatchesStopFlag) {
  auto [tx, rx] = make_channel<int>(1);
  std::atomic<bool> stop{false};
  std::atomic<bool> sending{false};
  ASSERT_TRUE(tx.try_send(1));
  // Raised once the send is under way, so it lands while the send waits for room.
  std::jthread stopper([&] {
    test::eventually([&] { return sending.load(); });
    stop = true;
  });
  const auto started = std::chrono::steady_clock::now();
  sending = true;
  EXPECT_EQ(tx.send_timeout(2, std::chrono::hours(1), stop).error(), SendError::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(Channel, TimedSendProceedsWhenRoomAppears) {
  auto [tx, rx] = make_channel<int>(1);
  std::atomic<bool> stop{false};
  ASSERT_TRUE(tx.try_send(1));
  std::jthread reader([&rx = rx] { EXPECT_EQ(rx.recv().value(), 1); });
  EXPECT_TRUE(tx.send_timeout(2, std::chrono::hours(1), stop));
  reader.join();
  EXPECT_EQ(rx.try_recv().value(), 2);
}

}  // namespace
}  // namespace brindlepot::core
