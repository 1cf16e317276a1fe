/*
 * Exercises the state that a link's threads share: the outbound queue, the session flags, the
 * real-time motion channel, the status figures and the event channel to the runtime. One fixture
 * has room for eight queued messages and covers sending, status and session begin and end. The
 * other has an event bound of two, so that a couple of posts fill it and the waiting, refusing and
 * giving-up paths can be reached. Flags are often set directly, which leaves out the status and
 * event work of begin_session.
 */
#include "net/link/link_shared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "support/fake_clock.h"
#include "net/link/link_test_util.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {
namespace {

using core::Message;
namespace msg = core::msg;

constexpr const char* kDeviceId = "0123456789abcdef";

// Holds one sample, as a channel that sends only the newest would. A post over an earlier sample
// counts as a replacement, and since nothing clears last_, each accepted post after the first adds
// one.
class FakeMotionChannel final : public MotionChannel {
 public:
  bool post(const core::msg::MouseMotion& sample) override {
    // Returning false leaves the sample with the caller, which is how the link comes to queue it
    // instead.
    if (!active_) return false;
    if (last_) ++replaced_;
    last_ = sample;
    return true;
  }
  bool active() const override { return active_; }
  std::uint64_t replaced() const override { return replaced_; }
  void stop() override {
    active_ = false;
    ++stops_;
  }

  std::atomic<bool> active_{false};
  std::atomic<std::uint64_t> replaced_{0};
  std::optional<core::msg::MouseMotion> last_;
  int stops_ = 0;
};

// The sequence also shifts the capture time, so motion(3) carries 103 and differs from motion(2)
// in two fields.
msg::MouseMotion motion(std::uint64_t sequence) {
  return msg::MouseMotion{.handoff_sequence = 1, .sequence = sequence, .captured_at_us = 100 + sequence,
                          .sent_at_us = 0, .target_dx = 2.0, .target_dy = -1.0};
}

class LinkSharedTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  // The clock is declared first because the fixture is built on it. The 8 is the queue capacity
  // that the full-queue test fills.
  test::SharedFixture fixture{clock, 8};
  LinkShared& shared = *fixture.shared;

  void ready() {
    shared.connected = true;
    shared.session_ready = true;
  }
};

TEST_F(LinkSharedTest, BeforeASessionOnlyLinkLevelMessagesAreQueued) {
  struct Case {
    const char* name;
    Message message;
    bool queued;
  };
  // The refused kinds need a running session and fail with NotPaired; the others describe the link
  // or its state and may wait in the queue for one.
  const Case cases[] = {
      {"motion", motion(1), false},
      {"key", msg::Key{.key = core::KeyCode::A, .pressed = true}, false},
      {"shared settings", msg::SharedSettings{.revision = 1, .author_device_id = kDeviceId}, false},
      {"input source", msg::InputSourceState{.controller_device_id = kDeviceId, .revision = 1,
                                             .author_device_id = kDeviceId}, true},
      {"layout", msg::LayoutState{.revision = 1, .author_device_id = kDeviceId}, true},
      {"screen ack", msg::ScreenAck{.seq = 3, .accepted = true}, true},
      {"release all", msg::ReleaseAllInputs{}, true},
      {"status", msg::Status{.level = core::StatusLevel::Info, .code = "alive_v1", .message = "ok"}, true},
  };
  std::size_t queued = 0;
  for (const Case& c : cases) {
    auto sent = shared.send(c.message);
    if (c.queued) {
      EXPECT_TRUE(sent.has_value()) << c.name << ": " << sent.error().message();
      ++queued;
    } else {
      ASSERT_FALSE(sent.has_value()) << c.name;
      EXPECT_EQ(sent.error().kind(), NetError::Kind::NotPaired) << c.name;
    }
  }
  // Five cases are accepted, so a length of five also shows that the refused messages left nothing
  // behind and that the accepted ones were not merged.
  EXPECT_EQ(shared.status().queue_len, queued);
}

TEST_F(LinkSharedTest, ValidationComesBeforeTheSessionCheck) {
  const Message bad_offer = msg::RealtimeOffer{.udp_port = 1, .certificate_der = {1}, .auth_token = {1, 2, 3}};
  // The error is Core in both rounds. If the session were checked first, the round without one
  // would report NotPaired.
  for (const bool session : {false, true}) {
    shared.session_ready = session;
    auto sent = shared.send(bad_offer);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind(), NetError::Kind::Core);
  }
  EXPECT_EQ(shared.status().queue_len, 0u);
}

TEST_F(LinkSharedTest, MotionGoesToAnActiveChannelAndOtherwiseToTheQueue) {
  ready();
  auto channel = std::make_shared<FakeMotionChannel>();
  shared.set_realtime(channel);

  ASSERT_TRUE(shared.send(motion(1)).has_value());  // channel still setting up
  EXPECT_EQ(shared.status().queue_len, 1u);
  EXPECT_FALSE(channel->last_.has_value());

  channel->active_ = true;
  ASSERT_TRUE(shared.send(motion(2)).has_value());
  ASSERT_TRUE(shared.send(motion(3)).has_value());
  EXPECT_EQ(channel->last_, motion(3));
  const LinkStatus status = shared.status();
  // Still only motion(1), queued while the channel was inactive; the two later samples bypassed
  // the queue.
  EXPECT_EQ(status.queue_len, 1u);
  EXPECT_TRUE(status.realtime_active);
  // Comes from the channel's own count, where motion(3) replaced motion(2).
  EXPECT_EQ(status.coalesced, 1u);

  // Other kinds never take the real-time path.
  ASSERT_TRUE(shared.send(msg::Key{.key = core::KeyCode::B, .pressed = true}).has_value());
  EXPECT_EQ(shared.status().queue_len, 2u);

  // From here the link has no channel, so motion must be accepted without one even though the test
  // still holds the object.
  shared.take_realtime();
  ASSERT_TRUE(shared.send(motion(4)).has_value());
  EXPECT_FALSE(shared.status().realtime_active);
}

TEST_F(LinkSharedTest, AFullQueueTakesMotionButRefusesOtherKinds) {
  ready();
  for (std::uint64_t key = 0; key < 8; ++key) {
    ASSERT_TRUE(shared.send(msg::ScreenAck{.seq = key, .accepted = true}).has_value());
  }

  // Success here does not mean the sample was queued: pushed stays at 8, and dropped reaches 2 by
  // counting this motion as well as the refused key.
  EXPECT_TRUE(shared.send(motion(1)).has_value());
  auto key = shared.send(msg::Key{.key = core::KeyCode::A, .pressed = true});

  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error().kind(), NetError::Kind::Core);
  EXPECT_EQ(key.error().message(), "core error: outbound queue is full (8 reliable messages pending)");
  const LinkStatus status = shared.status();
  EXPECT_EQ(status.queue_len, 8u);
  EXPECT_EQ(status.pushed, 8u);
  EXPECT_EQ(status.dropped, 2u);
}

TEST_F(LinkSharedTest, CoalescedFigureSaturates) {
  ready();
  ASSERT_TRUE(shared.send(motion(1)).has_value());
  ASSERT_TRUE(shared.send(motion(2)).has_value());  // merges with the first
  auto channel = std::make_shared<FakeMotionChannel>();
  // The queue has already merged one sample, so a plain sum with this maximum would wrap to 0. The
  // channel is inactive, yet its count is still included.
  channel->replaced_ = std::numeric_limits<std::uint64_t>::max();
  shared.set_realtime(channel);

  EXPECT_EQ(shared.status().coalesced, std::numeric_limits<std::uint64_t>::max());
}

TEST_F(LinkSharedTest, DropSessionClearsTheFlagsAndCutsTheConnection) {
  auto listener = test::loopback_listener();
  auto client = TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value();
  auto server = listener.accept_for(std::chrono::seconds(1)).value();
  // Bounds the read below, so that a connection left open fails the test instead of hanging it.
  ASSERT_TRUE(client.set_timeouts(std::chrono::seconds(2)).has_value());
  // The link gets a clone while the test keeps server.stream open. Closing the clone alone would
  // not end the connection, so the end the client sees proves a shutdown of the socket.
  shared.set_active_stream(server.stream.try_clone().value());
  ready();

  shared.drop_session();

  EXPECT_FALSE(shared.connected.load());
  EXPECT_FALSE(shared.session_ready.load());
  std::uint8_t byte = 0;
  EXPECT_EQ(client.read_some({&byte, 1}).value(), 0u);  // the peer sees the end of the stream
  EXPECT_FALSE(shared.take_active_stream().has_value());
}

TEST_F(LinkSharedTest, BeginSessionPublishesThePeer) {
  // Planted so that the empty last_error checked below shows begin_session clearing it.
  shared.set_last_error("old failure");
  shared.begin_session(SessionPeer{.device_id = kDeviceId, .device_name = "Mac", .platform = core::Platform::Macos,
                                   .addr = test::loopback(5000), .inbound = true});

  EXPECT_TRUE(shared.connected.load());
  EXPECT_TRUE(shared.session_ready.load());
  const LinkStatusRecord record = shared.status_record();
  EXPECT_EQ(record.state, ConnectionState::Connected);
  EXPECT_EQ(record.peer_device_id, kDeviceId);
  EXPECT_EQ(record.peer_platform, core::Platform::Macos);
  EXPECT_EQ(record.peer_addr, test::loopback(5000));
  EXPECT_FALSE(record.last_error.has_value());
  const auto events = fixture.drain();
  ASSERT_EQ(events.size(), 1u);
  const auto* connected = events[0].get_if<LinkEvent::Connected>();
  ASSERT_NE(connected, nullptr);
  EXPECT_TRUE(connected->inbound);
  EXPECT_EQ(connected->peer_device_name, "Mac");
}

TEST_F(LinkSharedTest, SilenceFollowsTheClock) {
  shared.touch_last_rx();
  clock.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(shared.silence(), std::chrono::milliseconds(1500));
}

// The event channel's bound applies to what the peer causes, never to the link's own events.
class LinkEventBoundTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  // A queue of four and an event bound of two.
  test::SharedFixture fixture{clock, 4, 2};
  LinkShared& shared = *fixture.shared;
};

TEST_F(LinkEventBoundTest, LinkEventsIgnoreTheBound) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(shared.post_event(LinkEvent::Disconnected{"session ended", true}));
  EXPECT_EQ(fixture.drain().size(), 5u);
}

TEST_F(LinkEventBoundTest, ThePeerWaitsForRoomAndGivesUpWhenTheSessionIsCut) {
  // A peer message is posted only while the session stands, so the flag must be up before the
  // channel can be filled.
  shared.connected = true;
  ASSERT_TRUE(shared.post_peer_message(msg::ReleaseAllInputs{}));
  ASSERT_TRUE(shared.post_peer_message(msg::ReleaseAllInputs{}));

  std::atomic<bool> finished{false};
  bool posted = true;
  std::thread reader([&] {
    posted = shared.post_peer_message(msg::ScreenAck{.seq = 9, .accepted = true});
    finished = true;
  });
  // Nothing drains the full channel, so the post cannot have finished.
  EXPECT_FALSE(finished.load());  // still waiting for room

  // One free place is enough for seq 9. The join must come before posted is read, because it is a
  // plain bool written by the other thread; finished is atomic since it is read while that thread
  // may still run.
  ASSERT_TRUE(fixture.channel.second.try_recv().has_value());  // the runtime drains one
  reader.join();
  EXPECT_TRUE(posted);

  // Full again: a cut session releases the waiting reader without posting.
  // Whether the cut comes before the post or while it waits, the post must give up.
  std::thread cut([&] { shared.drop_session(); });
  EXPECT_FALSE(shared.post_peer_message(msg::ScreenAck{.seq = 10, .accepted = true}));
  cut.join();
  // One ReleaseAllInputs and seq 9; seq 10 was given up and never entered the channel.
  EXPECT_EQ(fixture.drain().size(), 2u);
}

TEST_F(LinkEventBoundTest, ThePeerGivesUpWhenTheRuntimeIsGone) {
  // With the session up, the refusal can only come from the receiver, which is destroyed at the
  // end of the inner block.
  shared.connected = true;
  { auto dropped = std::move(fixture.channel.second); }
  EXPECT_FALSE(shared.post_peer_message(msg::ReleaseAllInputs{}));
}

// The real-time task keeps its one undelivered sample itself; the link only must not make it wait.
TEST_F(LinkEventBoundTest, RealtimeMotionIsRefusedAtTheBoundWithoutWaiting) {
  // Link events fill the channel here because they need neither a session nor free room.
  shared.post_event(LinkEvent::Disconnected{"a", true});
  shared.post_event(LinkEvent::Disconnected{"b", true});  // the channel is at its bound
  LinkEventSender events = shared.event_sender();

  EXPECT_EQ(events.try_post(LinkEvent::RealtimeMotion{motion(1)}), LinkEventSender::Outcome::Full);

  fixture.drain();
  EXPECT_EQ(events.try_post(LinkEvent::RealtimeMotion{motion(2)}), LinkEventSender::Outcome::Posted);
  const auto drained = fixture.drain();
  // A single event, motion(2), shows that the refused motion(1) was not kept for later.
  ASSERT_EQ(drained.size(), 1u);
  EXPECT_EQ(drained[0], LinkEvent(LinkEvent::RealtimeMotion{motion(2)}));
}

}  // namespace
}  // namespace brindlepot::net
