/*
 * Exercises three thin layers between the runtime and its neighbours: a capture sink that stamps
 * platform events and puts them on a channel, a sender that queues messages on the peer link, and
 * an adapter that starts and stops capture. Each test keeps hold of the far end (the receiver, the
 * shared link state or the mock) and checks there what came through.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/runtime/link_message_sender.h"
#include "app/runtime/runtime_adapter.h"
#include "app/runtime/runtime_capture_sink.h"
#include "core/base/channel.h"
#include "core/base/log.h"
#include "net/link/link_shared.h"
#include "net/link/peer_link.h"
#include "platform/mock/mock_adapter.h"
#include "platform/mock/recording_capture_sink.h"
#include "support/fake_clock.h"

namespace brindlepot::app {
namespace {

TEST(RuntimeCaptureSink, StampsEachEventWithTheWallClockInMicroseconds) {
  test::FakeClock clock(1'700'000'000'123'456);
  auto [sender, receiver] = core::make_channel<CapturedInput>();
  RuntimeCaptureSink sink(std::move(sender), clock);

  sink.deliver(platform::PointerMotion{.dx = 2, .dy = -1, .x = 10, .y = 20});
  // Moving the clock after the sink was built shows that the time is read at each deliver, not
  // once at construction.
  clock.set_unix_micros(-5);  // a clock set before 1970
  sink.deliver(platform::SystemSuspending{});

  EXPECT_EQ(receiver.try_recv().value(),
            (CapturedInput{platform::PointerMotion{.dx = 2, .dy = -1, .x = 10, .y = 20}, 1'700'000'000'123'456}));
  // A reading of -5 is stamped as 0: times before the epoch are clamped, not passed on as
  // negative.
  EXPECT_EQ(receiver.try_recv().value(), (CapturedInput{platform::SystemSuspending{}, 0}));
}

TEST(RuntimeCaptureSink, AnEventForARuntimeThatIsGoneIsDropped) {
  test::FakeClock clock;
  auto [sender, receiver] = core::make_channel<CapturedInput>();
  RuntimeCaptureSink sink(std::move(sender), clock);
  { auto gone = std::move(receiver); }
  // The receiver was destroyed at the end of the block above, so this event has no reader left.
  sink.deliver(platform::EmergencyChord{});  // neither blocks nor throws
}

// Member order matters: link_ is built from clock_ and events_, and sender_ from link_. Keeping
// the whole pair in events_ also keeps the receiving end open during each test.
class LinkMessageSenderTest : public ::testing::Test {
 protected:
  test::FakeClock clock_;
  std::pair<core::Sender<net::LinkEvent>, core::Receiver<net::LinkEvent>> events_ =
      core::make_channel<net::LinkEvent>();
  std::shared_ptr<net::LinkShared> link_ =
      std::make_shared<net::LinkShared>(4, clock_, net::LinkEventSender(events_.first));
  LinkMessageSender sender_{net::LinkSender(link_)};
};

TEST_F(LinkMessageSenderTest, QueuesWhatTheLinkAccepts) {
  const core::Message status = core::msg::Status{.level = core::StatusLevel::Info, .code = "input_runtime_alive_v1"};
  sender_.send(status);
  EXPECT_EQ(link_->pop_outbound(), status);
}

TEST_F(LinkMessageSenderTest, LogsARefusalAtDebugLevelAndDropsTheMessage) {
  core::log::ScopedCapture log;
  sender_.send(core::msg::ReleaseAllInputs{});
  // Without a session the key press is refused while the release before it is accepted, hence
  // exactly one log entry for two sends.
  sender_.send(core::msg::Key{.key = core::KeyCode::A, .pressed = true});  // no session yet

  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, core::log::Level::Debug);
  EXPECT_EQ(events[0].target, "brindlepot_app::runtime");
  EXPECT_EQ(events[0].message, "could not queue an outbound message");
  ASSERT_NE(events[0].field("error"), nullptr);
  EXPECT_EQ(std::get<std::string>(*events[0].field("error")), "the peer is not paired with this device");
  EXPECT_EQ(link_->pop_outbound(), core::Message(core::msg::ReleaseAllInputs{}));
  // The refused key press was not kept for later; only the release had been queued.
  EXPECT_FALSE(link_->pop_outbound());
}

TEST(RuntimeAdapter, StopsTheCaptureItStartedOnce) {
  auto owned = std::make_unique<platform::MockAdapter>();
  // Taken before the move below, since owned is null afterwards; valid while adapter lives.
  platform::MockAdapter& mock = *owned;
  auto adapter = std::make_unique<RuntimeAdapter>(std::move(owned));
  auto sink = std::make_shared<platform::RecordingCaptureSink>();
  ASSERT_TRUE(adapter->start_capture(sink));
  ASSERT_TRUE(mock.mock_capture().started());

  adapter->stop_capture();
  EXPECT_FALSE(mock.mock_capture().started());
  EXPECT_FALSE(adapter->capture_started());

  // Capture started by someone else is not the runtime's to stop.
  ASSERT_TRUE(mock.capture().start(sink));
  // The mock is running here, yet this stop must do nothing, so the adapter cannot go by the
  // platform's state alone.
  adapter->stop_capture();
  EXPECT_TRUE(mock.mock_capture().started());
}

}  // namespace
}  // namespace brindlepot::app
