// The heap a receiving computer keeps while the peer's pointer motion streams in. This program
// counts every byte its operator new hands out and gets back, so the suite has a program of its
// own: a stream of N samples and then 3N more must leave the count where the first N left it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/engine/engine.h"
#include "app/engine/engine_harness.h"
#include "app/pointer_output/stepped_pointer_output.h"
#include "core/base/unix_time.h"
#include "platform/mock/mock_adapter.h"
#include "support/fake_clock.h"

namespace {

std::atomic<std::int64_t> live_bytes{0};

// Each block carries its size in front of it, so a plain delete can give the bytes back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_new(std::size_t size) noexcept {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  live_bytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
  return static_cast<std::byte*>(block) + kHeader;
}

void counted_delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<std::byte*>(pointer) - kHeader;
  live_bytes.fetch_sub(static_cast<std::int64_t>(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
  std::free(block);
}

void* counted_new_or_throw(std::size_t size) {
  if (void* pointer = counted_new(size)) return pointer;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_new_or_throw(size); }
void* operator new[](std::size_t size) { return counted_new_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void operator delete(void* pointer) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { counted_delete(pointer); }

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// The engine sends nothing for the peer's motion; whatever it sends is not kept.
class DroppingSender final : public MessageSender {
 public:
  void send(core::Message) override {}
};

// The receiving side of a stream on the mock computer, as the program runs it on Linux: the
// engine takes each sample from the reliable link or the real-time channel, its pointer output
// plays them out on the 8.333 ms tick, and the runtime's pass drains what the engine reports.
TEST(PeerMotionHeap, AStreamOfThePeersMotionLeavesTheHeapAsItFoundIt) {
  test::FakeClock clock;
  platform::MockPlatformOptions options;
  options.clock = &clock;
  options.cursor = platform::PixelPoint{960, 540};
  test_engine::SteppedPointerOutput output(clock);
  auto created = output.start_engine(std::make_unique<platform::MockAdapter>(options), std::make_unique<DroppingSender>(),
                                     test_engine::default_config(), std::make_shared<core::Telemetry>(clock));
  ASSERT_TRUE(created) << created.error().full_message();
  Engine& engine = *created;
  engine.on_connected(false);
  ASSERT_EQ(engine.control_state(), core::ControlState::Local);

  std::uint64_t sequence = 0;
  std::uint64_t refused = 0;
  // Back and forth by 5 pixels, every other sample by each path, one tick per sample.
  const auto stream = [&](std::uint64_t samples) {
    for (std::uint64_t i = 0; i < samples; ++i) {
      ++sequence;
      clock.advance(std::chrono::microseconds(8333));
      const core::msg::MouseMotion sample{.handoff_sequence = 0,
                                          .sequence = sequence,
                                          .captured_at_us = core::unix_time_us(clock),
                                          .sent_at_us = 0,
                                          .target_dx = sequence % 2 == 0 ? 0.0 : 5.0,
                                          .target_dy = 0.0};
      if (sequence % 2 == 0) {
        engine.handle_peer_message(core::Message(sample));
      } else if (engine.handle_peer_motion(sample) != PeerMotionOutcome::Submitted) {
        ++refused;
      }
      output.step();
      engine.tick();
      while (engine.outputs().pop()) {
      }
    }
  };

  // The first samples fill what is meant to fill (the telemetry's series of 4096, queues).
  constexpr std::uint64_t kSamples = 5000;
  stream(kSamples);
  const std::int64_t after_warm_up = live_bytes.load();
  stream(3 * kSamples);
  const std::int64_t after_four_times = live_bytes.load();

  EXPECT_EQ(refused, 0U);
  EXPECT_EQ(engine.control_state(), core::ControlState::Local);
  // A few queue blocks may come and go; a byte kept per sample would be 15,000 bytes.
  EXPECT_LT(after_four_times - after_warm_up, 4096) << "after " << kSamples << " samples: " << after_warm_up
                                                    << " bytes; after " << 4 * kSamples << ": " << after_four_times;
}

}  // namespace
}  // namespace brindlepot::app
