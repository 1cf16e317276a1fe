#include "core/base/wake_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/base/channel.h"
#include "support/eventually.h"
#include "support/fake_clock.h"

namespace brindlepot::core {
namespace {

using namespace std::chrono_literals;

TEST(WakeSignal, AKeptRingEndsTheNextWaitWithoutTimePassing) {
  test::FakeClock clock;
  WakeSignal signal;
  const Instant start = clock.now();
  signal.ring();
  EXPECT_TRUE(signal.wait_for(clock, 4ms));
  EXPECT_EQ(clock.now(), start);

  // The ring was used up; a wait without one runs its whole limit.
  EXPECT_FALSE(signal.wait_for(clock, 4ms));
  EXPECT_EQ(clock.now(), start + 4ms);

  signal.ring();
  signal.clear();
  EXPECT_FALSE(signal.wait_for(clock, 4ms));
}

TEST(WakeSignal, ChannelsRingItForEveryArrivalAndForValuesAlreadyWaiting) {
  test::FakeClock clock;
  auto signal = std::make_shared<WakeSignal>();
  auto [early_tx, early_rx] = make_channel<int>();
  ASSERT_TRUE(early_tx.send(1));
  early_rx.ring_on_arrival(signal);
  EXPECT_TRUE(signal->wait_for(clock, 4ms)) << "a value queued before the signal was attached";

  auto [tx, rx] = make_channel<int>(1);
  rx.ring_on_arrival(signal);
  EXPECT_FALSE(signal->wait_for(clock, 4ms));
  ASSERT_TRUE(tx.send(2));
  EXPECT_TRUE(signal->wait_for(clock, 4ms));
  EXPECT_FALSE(tx.try_send(3)) << "a refused value rings nothing";
  EXPECT_FALSE(signal->wait_for(clock, 4ms));
}

// The real clock blocks: a value queued by another thread ends a long wait early.
TEST(WakeSignal, AnArrivalEndsARealWaitEarly) {
  auto signal = std::make_shared<WakeSignal>();
  auto [tx, rx] = make_channel<int>();
  rx.ring_on_arrival(signal);
  std::atomic<bool> woken{false};
  std::atomic<bool> done{false};
  std::jthread waiter([&] {
    woken = signal->wait_for(system_clock(), 60s);
    done = true;
  });
  ASSERT_TRUE(tx.send(7));
  EXPECT_TRUE(test::eventually([&] { return done.load(); }, 30s));
  waiter.join();
  EXPECT_TRUE(woken.load());
}

}  // namespace
}  // namespace brindlepot::core
