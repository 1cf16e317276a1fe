#include "app/pointer_output/motion_injector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "core/base/channel.h"
#include "core/base/log.h"
#include "core/control/telemetry.h"
#include "platform/mock/mock_adapter.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/observed_injector.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::MouseButton;
using platform::PlatformError;

constexpr std::uint64_t kT0 = 1'700'000'000'000'000;
constexpr platform::DisplayMetrics kDisplay{1920.0, 1080.0, 1.0};
constexpr core::Duration kShortReply = 30ms;

core::msg::MouseMotion sample(std::uint64_t sequence, double dx = 0.0) {
  return core::msg::MouseMotion{1, sequence, kT0 + sequence * 8000, 0, dx, 0.0};
}

std::vector<std::uint64_t> buffered(const PointerOutputShared& shared) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < shared.buffer.size(); ++i) out.push_back(shared.buffer[i].sequence);
  return out;
}

// A handle whose command queue the test holds in place of the thread.
class AttachedHandle : public ::testing::Test {
 protected:
  AttachedHandle() { attach(kShortReply); }

  // A new handle that waits `reply` for each acknowledgement.
  void attach(core::Duration reply) {
    auto [command_sender, command_receiver] = core::make_channel<PointerCommand>();
    auto [event_sender, event_receiver] = core::make_channel<PointerOutputEvent>();
    handle.reset();
    commands.emplace(std::move(command_receiver));
    events.emplace(std::move(event_sender));
    handle.emplace(MotionInjector::attach(shared, std::move(command_sender), std::move(event_receiver), reply));
  }

  std::uint64_t stale() { return telemetry->snapshot(0).stale_events; }
  // The thread is gone: its end of the command queue is dropped.
  void end_thread() { commands.reset(); }

  test::FakeClock clock;
  std::shared_ptr<core::Telemetry> telemetry = std::make_shared<core::Telemetry>(clock);
  std::shared_ptr<PointerOutputShared> shared = std::make_shared<PointerOutputShared>(clock, telemetry);
  std::optional<core::Receiver<PointerCommand>> commands;
  std::optional<core::Sender<PointerOutputEvent>> events;
  std::optional<MotionInjector> handle;
};

TEST_F(AttachedHandle, SamplesAreDroppedUncountedWhilePlayoutIsOff) {
  handle->submit(sample(1));
  handle->submit(sample(1));
  EXPECT_EQ(shared->buffer.size(), 0U);
  EXPECT_EQ(stale(), 0U);
}

TEST_F(AttachedHandle, SubmitKeepsTheNewest64AndCountsStaleSamples) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> sequences;
    std::vector<std::uint64_t> kept;
    std::uint64_t stale;
  };
  std::vector<std::uint64_t> many;
  std::vector<std::uint64_t> newest;
  for (std::uint64_t s = 1; s <= 65; ++s) many.push_back(s);
  for (std::uint64_t s = 2; s <= 65; ++s) newest.push_back(s);
  const std::vector<Case> cases{
      {"growing with gaps", {1, 2, 7}, {1, 2, 7}, 0},
      {"an equal sequence is stale", {5, 5}, {5}, 1},
      {"an older sequence is stale", {5, 3, 6}, {5, 6}, 1},
      {"the 65th drops the oldest", many, newest, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t stale_before = stale();
    {
      std::lock_guard lock(shared->lock);
      shared->buffer.clear();
      shared->last_sequence.reset();
    }
    shared->active = true;
    for (const std::uint64_t s : c.sequences) handle->submit(sample(s));
    EXPECT_EQ(buffered(*shared), c.kept);
    EXPECT_EQ(stale() - stale_before, c.stale);
  }
}

TEST_F(AttachedHandle, OnlyTheFirstSampleForARestingThreadWakesIt) {
  shared->active = true;
  shared->resting = true;
  handle->submit(sample(1));
  handle->submit(sample(2));
  // A stale sample wakes nobody either.
  shared->resting = true;
  handle->submit(sample(2));

  auto command = commands->try_recv();
  ASSERT_TRUE(command);
  const auto* wake = std::get_if<PointerCommand::Wake>(&command->data);
  ASSERT_NE(wake, nullptr);
  EXPECT_EQ(wake->arrived_at, clock.now());
  EXPECT_FALSE(commands->try_recv());
  EXPECT_EQ(buffered(*shared), (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(AttachedHandle, ResetWithoutAnAcknowledgementLeavesPlayoutOff) {
  shared->active = true;
  handle->submit(sample(9));
  const auto started = std::chrono::steady_clock::now();
  handle->reset(10.0, 20.0, kDisplay, 1.5, true);
  EXPECT_GE(std::chrono::steady_clock::now() - started, kShortReply);
  EXPECT_FALSE(handle->active());
  EXPECT_TRUE(buffered(*shared).empty());
  EXPECT_FALSE(shared->last_sequence);

  auto command = commands->try_recv();
  ASSERT_TRUE(command);
  const auto* configure = std::get_if<PointerCommand::Configure>(&command->data);
  ASSERT_NE(configure, nullptr);
  EXPECT_EQ(configure->x, 10.0);
  EXPECT_EQ(configure->y, 20.0);
  EXPECT_EQ(configure->metrics, kDisplay);
  EXPECT_EQ(configure->motion_scale, 1.5);
  EXPECT_TRUE(configure->activate);

  // Once playout runs again, the first sample is taken whatever its sequence.
  shared->active = true;
  handle->submit(sample(2));
  EXPECT_EQ(buffered(*shared), std::vector<std::uint64_t>{2});
  EXPECT_EQ(stale(), 0U);
}

TEST_F(AttachedHandle, ResetTakesItsActiveFlagFromTheAcknowledgedConfigure) {
  // The answering thread may be scheduled late on a busy machine: only a missing answer may time out.
  attach(1min);
  for (const bool activate : {true, false, true}) {
    SCOPED_TRACE(activate);
    std::jthread thread([&] {
      auto command = commands->recv();
      auto& configure = std::get<PointerCommand::Configure>(command->data);
      (void)configure.ack.send(ConfigureAck{});
    });
    handle->reset(0.0, 0.0, kDisplay, 1.0, activate);
    EXPECT_EQ(handle->active(), activate);
  }
}

TEST_F(AttachedHandle, ButtonOvertakesBufferedMotionUpToItsSample) {
  struct Case {
    std::uint64_t button_sequence;
    std::uint64_t last_sequence;
    std::vector<std::uint64_t> kept;
  };
  const std::vector<Case> cases{
      {12, 12, {}},
      {7, 10, {8, 9, 10}},  // an older sample never lowers last_sequence
      {3, 10, {4, 5, 6, 7, 8, 9, 10}},
  };
  end_thread();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button_sequence);
    {
      std::lock_guard lock(shared->lock);
      shared->buffer.clear();
      shared->last_sequence.reset();
    }
    shared->active = true;
    for (std::uint64_t s = 4; s <= 10; ++s) handle->submit(sample(s));
    shared->active = false;  // the trim does not depend on it

    const auto outcome = handle->button(sample(c.button_sequence), MouseButton::Left, true);
    EXPECT_EQ(outcome, ButtonOutcome(ButtonOutcome::Failed{PlatformError::not_running()}));
    EXPECT_EQ(buffered(*shared), c.kept);
    EXPECT_EQ(shared->last_sequence, c.last_sequence);
  }
  EXPECT_EQ(stale(), 0U);
}

TEST_F(AttachedHandle, RequestsAnswerNotRunningWhenTheThreadIsGoneOrSilent) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "thread gone" : "no answer");
    if (gone) end_thread();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(handle->button(std::nullopt, MouseButton::Right, false),
              ButtonOutcome(ButtonOutcome::Failed{PlatformError::not_running()}));
    EXPECT_EQ(handle->scroll(0.0, 1.0), platform::PlatformResult<>(std::unexpected(PlatformError::not_running())));
    const auto waited = std::chrono::steady_clock::now() - started;
    if (!gone) {
      EXPECT_GE(waited, 2 * kShortReply);
    }
  }
}

TEST_F(AttachedHandle, EventsAndPlayoutFiguresReachTheEngine) {
  EXPECT_FALSE(handle->try_next_event());
  (void)events->send(PointerOutputEvent::Recovered{3});
  (void)events->send(PointerOutputEvent::StoppedAccepting{});
  EXPECT_EQ(handle->try_next_event(), PointerOutputEvent(PointerOutputEvent::Recovered{3}));
  EXPECT_EQ(handle->try_next_event(), PointerOutputEvent(PointerOutputEvent::StoppedAccepting{}));
  EXPECT_FALSE(handle->try_next_event());

  shared->desired_delay_us = 14999;
  shared->effective_delay_us = 8333;
  shared->underruns = 2;
  shared->resyncs = 1;
  EXPECT_EQ(handle->playout_stats(), (PlayoutStats{14.999, 8.333, 2, 1}));
}

TEST_F(AttachedHandle, ShutdownClearsActiveAndSendsStopEachTime) {
  shared->active = true;
  handle->shutdown();
  handle->shutdown();
  EXPECT_FALSE(handle->active());
  for (int i = 0; i < 2; ++i) {
    auto command = commands->try_recv();
    ASSERT_TRUE(command);
    EXPECT_TRUE(std::holds_alternative<PointerCommand::Stop>(command->data));
  }
}

TEST(MotionInjectorStart, ThreadThatCannotBeCreatedIsAnError) {
  MotionInjectorOptions options;
  options.spawn = [](std::string,
                     std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  platform::MockAdapter adapter;
  auto started = MotionInjector::start(adapter.shared_injector(), std::make_shared<core::Telemetry>(), options);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "could not start the pointer output thread");
  EXPECT_EQ(started.error().full_message(),
            "could not start the pointer output thread: " +
                std::make_error_code(std::errc::resource_unavailable_try_again).message());
  EXPECT_EQ(started.error().error_code(), std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Waits on the real clock, briefly, for the thread to report a move of `sequence`.
std::optional<InjectedMove> wait_for_move(MotionInjector& handle, std::uint64_t sequence) {
  std::optional<InjectedMove> found;
  test::eventually(
      [&] {
        while (auto event = handle.try_next_event()) {
          const auto* moved = event->get_if<PointerOutputEvent::Moved>();
          if (moved != nullptr && moved->move.sequence == sequence) {
            found = moved->move;
            return true;
          }
        }
        return false;
      },
      2s);
  return found;
}

TEST(MotionInjectorThread, PlaysSamplesOutAndAnswersRequestsUntilShutdown) {
  platform::MockAdapter adapter;
  auto started = MotionInjector::start(adapter.shared_injector(), std::make_shared<core::Telemetry>());
  ASSERT_TRUE(started) << started.error().full_message();
  MotionInjector handle = std::move(*started);

  handle.submit(sample(1, 0.0));
  EXPECT_FALSE(handle.active());
  handle.reset(100.0, 200.0, kDisplay, 1.0, true);
  ASSERT_TRUE(handle.active());
  for (std::uint64_t s = 1; s <= 4; ++s) handle.submit(sample(s, 10.0 * static_cast<double>(s - 1)));
  const auto moved = wait_for_move(handle, 4);
  ASSERT_TRUE(moved);
  // The position is a sum of per-tick steps, exact only to rounding.
  EXPECT_NEAR(moved->x, 130.0, 1e-9);
  EXPECT_EQ(moved->y, 200.0);
  EXPECT_GT(handle.playout_stats().desired_delay_ms, 0.0);

  const auto outcome = handle.button(sample(5, 40.0), MouseButton::Left, true);
  const auto* button_move = outcome.get_if<ButtonOutcome::Moved>();
  ASSERT_NE(button_move, nullptr) << outcome;
  EXPECT_NEAR(button_move->move.x, 140.0, 1e-9);
  EXPECT_EQ(button_move->move.sequence, 5U);
  EXPECT_EQ(button_move->move.captured_at_us, sample(5).captured_at_us);
  EXPECT_TRUE(handle.scroll(0.0, -1.0));
  EXPECT_EQ(handle.operation_started_us(), 0U);

  handle.shutdown();
  handle.shutdown();
  EXPECT_FALSE(handle.active());
  EXPECT_EQ(handle.scroll(0.0, 1.0), platform::PlatformResult<>(std::unexpected(PlatformError::not_running())));
}

// The thread's loop itself, not only its step type, makes the last attempt when it stops.
TEST(MotionInjectorThread, ShutdownMakesOneLastAttemptAtARefusedRelease) {
  platform::MockAdapter adapter;
  auto started = MotionInjector::start(adapter.shared_injector(), std::make_shared<core::Telemetry>());
  ASSERT_TRUE(started) << started.error().full_message();
  MotionInjector handle = std::move(*started);
  handle.reset(100.0, 200.0, kDisplay, 1.0, true);
  const auto is_left_release = [](const platform::InjectorCall& call) {
    return call == platform::InjectorCall(platform::MouseButtonCall{core::MouseButton::Left, false});
  };
  // Refused until the thread is told to stop, so only its last attempt can succeed.
  adapter.mock_injector().fail_when(is_left_release, platform::PlatformError::rejected("SendInput was blocked"));
  (void)handle.button(std::nullopt, core::MouseButton::Left, false);
  adapter.mock_injector().clear_failures();

  handle.shutdown();
  const auto log = adapter.mock_injector().log();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(is_left_release(log.back().call));
  EXPECT_FALSE(log.back().error) << "the release went through as the thread stopped";
}

TEST(MotionInjectorThread, StuckPlatformCallTimesRequestsOutAndShowsInTheStamp) {
  platform::MockAdapter adapter;
  auto observed = std::make_shared<test::ObservedInjector>(adapter.shared_injector());
  MotionInjectorOptions options;
  options.reply_timeout = kShortReply;
  auto started = MotionInjector::start(observed, std::make_shared<core::Telemetry>(), options);
  ASSERT_TRUE(started);
  MotionInjector handle = std::move(*started);

  observed->hold();
  EXPECT_EQ(handle.scroll(0.0, 1.0), platform::PlatformResult<>(std::unexpected(PlatformError::not_running())));
  // The request timed out on its own clock; the thread may reach the call only later on a busy machine.
  ASSERT_TRUE(test::eventually([&] { return observed->entered() == 1U; }, std::chrono::seconds(30)));
  const std::uint64_t stamp = handle.operation_started_us();
  EXPECT_NE(stamp, 0U);
  EXPECT_LE(stamp, handle.shared().operation_stamp(core::system_clock().now()));
  EXPECT_EQ(handle.button(std::nullopt, MouseButton::Left, true),
            ButtonOutcome(ButtonOutcome::Failed{PlatformError::not_running()}));
  handle.reset(0.0, 0.0, kDisplay, 1.0, true);
  EXPECT_FALSE(handle.active()) << "no acknowledgement in time";

  observed->release();
  handle.shutdown();
  EXPECT_EQ(handle.operation_started_us(), 0U);
  // The late button and the reset were still carried out in order before the thread stopped.
  EXPECT_EQ(adapter.mock_injector().calls(),
            (std::vector<platform::InjectorCall>{platform::ScrollCall{0.0, 1.0},
                                                 platform::MouseButtonCall{MouseButton::Left, true}}));
}

// A back-end whose wheel call throws, as a misbehaving system library might.
class ThrowingInjector final : public platform::InputInjector {
 public:
  platform::PlatformResult<> perform_system_action(core::KeyboardAction) override { return {}; }
  platform::PlatformResult<> type_text(std::string_view) override { return {}; }
  bool input_desktop_available() override { return true; }
  platform::PlatformResult<> move_pointer_by(double, double) override { return {}; }
  platform::PlatformResult<> move_pointer_to(double, double) override { return {}; }
  platform::PlatformResult<> mouse_button(MouseButton, bool) override { return {}; }
  platform::PlatformResult<> scroll(double, double) override { throw std::runtime_error("wheel exploded"); }
  platform::PlatformResult<> key(core::KeyCode, bool) override { return {}; }
  platform::PlatformResult<platform::ScreenPoint> cursor_position() override { return platform::ScreenPoint{}; }
  platform::PlatformResult<platform::DisplayMetrics> display_metrics() override { return kDisplay; }
};

TEST(MotionInjectorThread, ThrowingBackEndEndsTheThreadNotTheProgram) {
  core::log::ScopedCapture capture;
  auto started = MotionInjector::start(std::make_shared<ThrowingInjector>(), std::make_shared<core::Telemetry>());
  ASSERT_TRUE(started);
  MotionInjector handle = std::move(*started);

  EXPECT_EQ(handle.scroll(0.0, 1.0), platform::PlatformResult<>(std::unexpected(PlatformError::not_running())));
  handle.shutdown();
  EXPECT_EQ(handle.operation_started_us(), 0U) << "the stamp clears when the call unwinds";
  EXPECT_EQ(handle.button(std::nullopt, MouseButton::Left, true),
            ButtonOutcome(ButtonOutcome::Failed{PlatformError::not_running()}));
  const auto events = capture.sink().events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].message, "the pointer output thread ended abnormally");
  EXPECT_EQ(events[0].thread, "velnor-pointer-output");
}

}  // namespace
}  // namespace brindlepot::app
