// The engine with its pointer output: the peer's motion, played out here, pushes the pointer back
// through the shared edge.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/engine/engine.h"
#include "core/base/unix_time.h"
#include "app/engine/engine_harness.h"
#include "platform/mock/mock_adapter.h"
#include "app/pointer_output/stepped_pointer_output.h"
#include "support/fake_clock.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

TEST(EnginePlayout, PeerMotionPushedThroughTheSharedEdgeSendsThePointerBack) {
  test::FakeClock clock;
  platform::MockPlatformOptions options;
  options.clock = &clock;
  options.cursor = platform::PixelPoint{1890, 500};
  auto mock = std::make_unique<platform::MockAdapter>(options);
  platform::MockAdapter& platform = *mock;
  auto timeline = std::make_shared<test_engine::Timeline>();
  auto sent = std::make_shared<test_engine::SentLog>(timeline);
  test_engine::SteppedPointerOutput output(clock);
  auto created = output.start_engine(std::move(mock), std::make_unique<test_engine::RecordingSender>(sent),
                                     test_engine::default_config(), std::make_shared<core::Telemetry>(clock));
  ASSERT_TRUE(created) << created.error().full_message();
  Engine& engine = *created;
  engine.on_connected(false);
  ASSERT_EQ(engine.control_state(), core::ControlState::Local);
  ASSERT_TRUE(engine.motion_injector().active());

  // The peer's running sums grow by 5 px a sample; the pointer output meets the edge at x = 1919
  // and the push beyond it must reach 12 px before the system cursor is asked.
  for (std::uint64_t sequence = 1; sequence <= 100 && engine.control_state() == core::ControlState::Local; ++sequence) {
    clock.advance(std::chrono::microseconds(8333));
    engine.motion_injector().submit(
        core::msg::MouseMotion{0, sequence, core::unix_time_us(clock), 0, 5.0 * static_cast<double>(sequence), 0.0});
    output.step();
    engine.tick();
  }

  EXPECT_EQ(engine.control_state(), core::ControlState::TransitioningToRemote);
  EXPECT_TRUE(platform.mock_capture().is_capturing()) << "local input is suppressed again";
  const auto messages = sent->take();
  ASSERT_FALSE(messages.empty());
  const auto* leave = messages.back().get_if<core::msg::LeaveScreen>();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->edge, core::ScreenEdge::Right);
  EXPECT_NEAR(leave->y_ratio, 500.0 / 1079.0, 1e-9);
  EXPECT_FALSE(engine.motion_injector().active()) << "playout stopped when the pointer left";
  engine.forget_pending_exit();
  const std::optional<platform::ScreenPoint> at = output.last_position();
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 1919.0, 1e-9);
  EXPECT_NEAR(at->y, 500.0, 1e-9);
}

}  // namespace
}  // namespace brindlepot::app
