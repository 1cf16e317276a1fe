// Two engines back to back, each on its own mock computer, talking through the frame codec: the
// Windows computer's pointer crosses to the Mac, moves and clicks there, and comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/engine/engine.h"
#include "core/wire/frame_codec.h"
#include "core/base/unix_time.h"
#include "platform/mock/mock_adapter.h"
#include "platform/mock/recording_capture_sink.h"
#include "app/pointer_output/stepped_pointer_output.h"
#include "support/fake_clock.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::ControlState;
using core::ScreenEdge;

// The reliable channel between the two: every message is framed on sending and decoded on
// arrival, in the order sent.
struct Wire {
  struct Frame {
    char from;
    std::vector<std::uint8_t> bytes;
  };
  std::deque<Frame> frames;
  // "A>B leave_screen", … in delivery order, and the decoded messages themselves.
  std::vector<std::string> log;
  std::vector<core::Message> delivered;
};

class WireSender final : public MessageSender {
 public:
  WireSender(char from, std::shared_ptr<Wire> wire) : from_(from), wire_(std::move(wire)) {}
  void send(core::Message message) override {
    auto frame = core::encode_frame(message);
    ASSERT_TRUE(frame) << frame.error().message();
    wire_->frames.push_back({from_, std::vector<std::uint8_t>(frame->begin(), frame->end())});
  }

 private:
  char from_;
  std::shared_ptr<Wire> wire_;
};

struct Computer {
  Computer(const test::FakeClock& clock, std::shared_ptr<Wire> wire, char name, core::ScreenArrangement layout,
           core::Role role, platform::PixelPoint cursor)
      : pointer_output(clock) {
    platform::MockPlatformOptions options;
    options.clock = &clock;
    options.cursor = cursor;
    auto adapter = std::make_unique<platform::MockAdapter>(options);
    mock = adapter.get();
    EngineConfig config;
    config.local_device_id = std::string(16, name == 'A' ? 'a' : 'b');
    config.layout = layout;
    config.role = role;
    auto created = pointer_output.start_engine(std::move(adapter), std::make_unique<WireSender>(name, std::move(wire)),
                                               std::move(config), std::make_shared<core::Telemetry>(clock));
    if (!created) throw std::runtime_error(created.error().full_message());
    engine.emplace(std::move(*created));
  }

  std::vector<platform::InjectorCall> injected_since(std::size_t& seen) {
    auto calls = mock->mock_injector().calls();
    std::vector<platform::InjectorCall> fresh(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
    seen = calls.size();
    return fresh;
  }

  platform::MockAdapter* mock = nullptr;
  // Declared before the engine, which stops it on the way out.
  test_engine::SteppedPointerOutput pointer_output;
  std::optional<Engine> engine;
};

class EnginePair : public ::testing::Test {
 protected:
  // Delivers every frame on the wire, including the ones the deliveries send, in order.
  void pump() {
    while (!wire->frames.empty()) {
      Wire::Frame frame = std::move(wire->frames.front());
      wire->frames.pop_front();
      ASSERT_GE(frame.bytes.size(), core::kFrameHeaderBytes);
      const std::size_t length = (std::size_t{frame.bytes[0]} << 24U) | (std::size_t{frame.bytes[1]} << 16U) |
                                 (std::size_t{frame.bytes[2]} << 8U) | std::size_t{frame.bytes[3]};
      ASSERT_EQ(length, frame.bytes.size() - core::kFrameHeaderBytes);
      auto message = core::decode_frame(std::span(frame.bytes).subspan(core::kFrameHeaderBytes));
      ASSERT_TRUE(message) << message.error().message();
      wire->log.push_back(std::string(1, frame.from) + ">" + (frame.from == 'A' ? "B " : "A ") +
                          std::string(message->kind_name()));
      wire->delivered.push_back(*message);
      (frame.from == 'A' ? b : a).engine->handle_peer_message(std::move(*message));
    }
  }

  // A's own mouse, through its capture hooks, into its engine, at a mouse's pace.
  void a_input(const platform::CaptureEvent& physical) {
    clock.advance(8ms);
    a.mock->mock_capture().feed(physical);
    for (const platform::CaptureEvent& event : a_sink->take()) {
      a.engine->handle_local_input(event, core::unix_time_us(clock));
    }
    pump();
  }

  // Lets B's pointer output play out until `done` holds; B's tick reads its reports.
  template <class Done>
  bool run_b_until(Done done) {
    for (int step = 0; step < 400; ++step) {
      if (done()) return true;
      clock.advance(4ms);
      b.pointer_output.step();
      b.engine->tick();
      pump();
    }
    return done();
  }

  std::vector<std::string> take_log() { return std::exchange(wire->log, {}); }
  std::vector<core::Message> take_delivered() { return std::exchange(wire->delivered, {}); }

  test::FakeClock clock;
  std::shared_ptr<Wire> wire = std::make_shared<Wire>();
  // A: the Windows controller, left of the Mac; B: the receiver, set up as the Mac's right-hand
  // neighbour would see it.
  Computer a{clock, wire, 'A', core::ScreenArrangement::WindowsLeft, core::Role::Controller, {1900, 500}};
  Computer b{clock, wire, 'B', core::ScreenArrangement::MacLeft, core::Role::Receiver, {960, 540}};
  std::shared_ptr<platform::RecordingCaptureSink> a_sink = std::make_shared<platform::RecordingCaptureSink>();
};

TEST_F(EnginePair, PointerCrossesClicksOnThePeerAndComesBack) {
  ASSERT_TRUE(a.mock->mock_capture().start(a_sink));
  a.engine->on_connected(true);
  b.engine->on_connected(false);
  pump();
  ASSERT_EQ(a.engine->control_state(), ControlState::Local);
  ASSERT_EQ(b.engine->control_state(), ControlState::Remote);
  EXPECT_TRUE(take_log().empty());

  // A's pointer runs out through its right edge; B takes it at its left edge.
  a_input(platform::PointerMotion{.dx = 30.0, .dy = 0.0});
  const double y_ratio = 500.0 / 1079.0;
  EXPECT_EQ(take_log(), (std::vector<std::string>{"A>B leave_screen", "B>A release_all_inputs", "B>A enter_screen"}));
  EXPECT_EQ(take_delivered(),
            (std::vector<core::Message>{core::msg::LeaveScreen{.seq = 1, .edge = ScreenEdge::Right, .y_ratio = y_ratio},
                                        core::msg::ReleaseAllInputs{},
                                        core::msg::EnterScreen{.seq = 1, .entry = {ScreenEdge::Left, y_ratio}}}));
  EXPECT_EQ(a.engine->control_state(), ControlState::Remote);
  EXPECT_TRUE(a.mock->mock_capture().is_capturing());
  EXPECT_EQ(b.engine->control_state(), ControlState::Local);
  EXPECT_EQ(b.mock->cursor(), (platform::PixelPoint{1, 500})) << "entered one pixel in from the left edge";

  // Motion and a click on A reach B's injector, the click where the motion took the pointer.
  std::size_t seen = b.mock->mock_injector().calls().size();
  a_input(platform::PointerMotion{.dx = 10.0, .dy = 0.0});
  const std::uint64_t motion_at = core::unix_time_us(clock);
  ASSERT_TRUE(run_b_until([&] { return b.mock->cursor() == platform::PixelPoint{11, 500}; }));
  a_input(platform::ButtonChanged{core::MouseButton::Left, true});
  a_input(platform::ButtonChanged{core::MouseButton::Left, false});
  EXPECT_EQ(take_log(), (std::vector<std::string>{"A>B mouse_motion", "A>B mouse_button", "A>B mouse_button"}));
  const auto delivered = take_delivered();
  ASSERT_EQ(delivered.size(), 3U);
  EXPECT_EQ(delivered[0], core::Message(core::msg::MouseMotion{.handoff_sequence = 1,
                                                               .sequence = 1,
                                                               .captured_at_us = motion_at,
                                                               .sent_at_us = 0,
                                                               .target_dx = 10.0,
                                                               .target_dy = 0.0}));
  const auto* press = delivered[1].get_if<core::msg::MouseButton>();
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(press->pressed);
  EXPECT_EQ(press->handoff_sequence, 1U);
  EXPECT_EQ(press->motion_sequence, 1U);
  EXPECT_EQ(press->target_dx, 10.0);
  std::vector<platform::InjectorCall> pointer_calls;
  for (const platform::InjectorCall& call : b.injected_since(seen)) {
    if (!std::holds_alternative<platform::KeyCall>(call)) pointer_calls.push_back(call);
  }
  ASSERT_GE(pointer_calls.size(), 3U);
  EXPECT_EQ(pointer_calls[pointer_calls.size() - 2],
            platform::InjectorCall(platform::MouseButtonCall{core::MouseButton::Left, true}));
  EXPECT_EQ(pointer_calls.back(), platform::InjectorCall(platform::MouseButtonCall{core::MouseButton::Left, false}));
  EXPECT_EQ(b.mock->cursor(), (platform::PixelPoint{11, 500})) << "clicked where the motion left the pointer";

  // A's mouse pushes B's pointer out through B's left edge: B hands it back and A is local again
  // at its right edge.
  for (int i = 0; i < 5; ++i) a_input(platform::PointerMotion{.dx = -8.0, .dy = 0.0});
  ASSERT_TRUE(run_b_until([&] { return b.engine->control_state() == ControlState::Remote; }));
  EXPECT_EQ(take_log(), (std::vector<std::string>{"A>B mouse_motion", "A>B mouse_motion", "A>B mouse_motion",
                                                  "A>B mouse_motion", "A>B mouse_motion", "B>A leave_screen",
                                                  "A>B release_all_inputs", "A>B enter_screen"}));
  const auto back = take_delivered();
  ASSERT_EQ(back.size(), 8U);
  const auto* last_motion = back[4].get_if<core::msg::MouseMotion>();
  ASSERT_NE(last_motion, nullptr);
  EXPECT_EQ(last_motion->sequence, 6U);
  EXPECT_EQ(last_motion->target_dx, 10.0 - 40.0);
  EXPECT_EQ(back[5], core::Message(core::msg::LeaveScreen{.seq = 1, .edge = ScreenEdge::Left, .y_ratio = y_ratio}));
  EXPECT_EQ(back[6], core::Message(core::msg::ReleaseAllInputs{}));
  EXPECT_EQ(back[7], core::Message(core::msg::EnterScreen{.seq = 1, .entry = {ScreenEdge::Right, y_ratio}}));

  EXPECT_EQ(a.engine->control_state(), ControlState::Local);
  EXPECT_FALSE(a.mock->mock_capture().is_capturing());
  EXPECT_EQ(a.mock->cursor(), (platform::PixelPoint{1918, 500})) << "entered one pixel in from the right edge";
  EXPECT_TRUE(b.mock->mock_capture().is_capturing());
  a.engine->forget_pending_exit();
  EXPECT_EQ(a.pointer_output.last_position(), (platform::ScreenPoint{1918.0, y_ratio * 1079.0}));
  b.engine->forget_pending_exit();
  ASSERT_TRUE(b.pointer_output.last_position());
  EXPECT_EQ(b.pointer_output.last_position()->x, 0.0) << "B let the pointer go at its left edge";
}

}  // namespace
}  // namespace brindlepot::app
