/*
 * Drives the two halves of a live session, the writer that sends heartbeats and queued messages
 * and the reader that turns incoming frames into events, against a peer played by the test itself.
 * The halves meet in the shared link state: the reader queues its answers there, the writer takes
 * them out, and either can learn from it that the session was cut. Time comes from a fake clock,
 * so a writer test advances the clock and then calls pass() by hand. Reader tests let the peer
 * send first and then read, checking the return value, the posted events and the status.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "core/base/log.h"
#include "core/wire/frame_codec.h"
#include "net/link/link_test_util.h"
#include "net/link/session_messages.h"
#include "net/link/session_reader.h"
#include "net/link/session_writer.h"
#include "support/byte_streams.h"
#include "support/fake_clock.h"
#include "support/transport_pair.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
namespace msg = core::msg;

SessionPeer mac_peer() {
  return SessionPeer{.device_id = "0123456789abcdef",
                     .device_name = "Mac",
                     .platform = core::Platform::Macos,
                     .addr = std::nullopt,
                     .inbound = false};
}

// Our two session streams on one end of a socket pair, the peer's on the other, and the link
// state on a fake clock with a session already established.
class SessionLoops : public ::testing::Test {
 protected:
  // The capacity is a parameter so that a derived fixture can make the event queue small enough to
  // fill. Draining after begin_session lets the tests count events from an empty queue.
  explicit SessionLoops(std::size_t event_capacity = LinkEventSender::kPeerEventCapacity)
      : fixture(clock, 16, event_capacity) {
    shared().begin_session(mac_peer());
    (void)fixture.drain();
  }

  LinkShared& shared() { return *fixture.shared; }
  std::uint64_t now_us() const { return static_cast<std::uint64_t>(clock.unix_micros()); }

  // The error text is evaluated only when the expectation fails, because gtest skips the streamed
  // part on success. On failure the test gets a placeholder Disconnect and goes on to its own
  // comparison, rather than dereferencing an empty result.
  core::Message peer_receives() {
    auto message = read_message(peer_reader);
    EXPECT_TRUE(message.has_value()) << message.error().message();
    return message.value_or(msg::Disconnect{.reason = "nothing arrived"});
  }
  // ASSERT_TRUE returns from this helper alone, so after a failed send the test body still runs
  // on.
  void peer_sends(const core::Message& message) { ASSERT_TRUE(write_message(peer_writer, message).has_value()); }

  // Declaration order matters here: the fixture is built on the clock, and the four streams below
  // use the sockets and keys, so each has to be constructed before its users.
  test::FakeClock clock;
  test::SharedFixture fixture;
  test::SocketPair sockets;
  test::TransportPair keys = test::make_transport_pair();
  // Reading and writing go through separate streams over clones of the same socket end, so each
  // direction keeps its own chunk counter and buffer. Both of ours hold the initiator's keys and
  // both of the peer's hold the responder's.
  SessionStream reader{sockets.a->clone(), keys.initiator};
  SessionStream writer{sockets.a->clone(), keys.initiator};
  SessionStream peer_reader{sockets.b->clone(), keys.responder};
  SessionStream peer_writer{sockets.b->clone(), keys.responder};
};

using Writer = SessionLoops;

// The next heartbeat is timed from when the last one left, not from when it was due, so a late
// pass is not followed by a burst.
TEST_F(Writer, HeartbeatsComeOneIntervalApartAndAreNotMadeUp) {
  SessionWriter session(shared(), writer, 500ms, 10s);
  std::vector<std::uint64_t> stamps;

  ASSERT_TRUE(session.pass().has_value());
  EXPECT_EQ(session.heartbeats_sent(), 0u);  // not at once
  clock.advance(500ms);
  stamps.push_back(now_us());
  ASSERT_TRUE(session.pass().has_value());
  clock.advance(499ms);
  ASSERT_TRUE(session.pass().has_value());
  EXPECT_EQ(session.heartbeats_sent(), 1u);
  clock.advance(1ms);
  stamps.push_back(now_us());
  ASSERT_TRUE(session.pass().has_value());
  // Late by three intervals: one heartbeat, and the next one interval after it.
  clock.advance(1700ms);
  // The clock now stands at 2700 ms. The third heartbeat was due at 1500 ms and leaves now, which
  // makes the fourth due at 3200 ms; the pass at 3199 ms below therefore sends nothing.
  stamps.push_back(now_us());
  ASSERT_TRUE(session.pass().has_value());
  EXPECT_EQ(session.heartbeats_sent(), 3u);
  clock.advance(499ms);
  ASSERT_TRUE(session.pass().has_value());
  EXPECT_EQ(session.heartbeats_sent(), 3u);

  // Sequence numbers start at 1, and each stamp is the clock at the pass that sent the heartbeat,
  // not the time it was due.
  for (std::uint64_t seq = 1; seq <= 3; ++seq) {
    EXPECT_EQ(peer_receives(), core::Message(msg::Heartbeat{.seq = seq, .sent_unix_us = stamps[seq - 1]}));
  }
}

TEST_F(Writer, SilenceBeyondTheTimeoutEndsTheSessionButExactlyTheTimeoutDoesNot) {
  // An interval of an hour keeps heartbeats out of the way, so that silence is the sole thing that
  // can end this session.
  SessionWriter session(shared(), writer, 1h, 2s);

  clock.advance(2s);
  EXPECT_TRUE(session.pass().has_value());
  // The comparison is strict: a silence of exactly 2 s passes and one nanosecond more ends the
  // session, with an error that allows a retry.
  clock.advance(1ns);
  auto ended = session.pass();

  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().message(), "the peer did not respond within the heartbeat timeout");
  EXPECT_TRUE(ended.error().is_retryable());
}

TEST_F(Writer, DrainsTheQueueStampingMotionAndAcknowledgementsAsTheyLeave) {
  SessionWriter session(shared(), writer, 1h, 10s);
  const std::uint64_t captured = now_us();
  // The zero in sent_at_us is a blank that the writer fills in as the message leaves. The capture
  // time must come through untouched, since the two stamps together show how long the motion
  // waited.
  ASSERT_TRUE(shared().send(msg::MouseMotion{.handoff_sequence = 1,
                                             .sequence = 2,
                                             .captured_at_us = captured,
                                             .sent_at_us = 0,
                                             .target_dx = 3.0,
                                             .target_dy = 4.0}));
  ASSERT_TRUE(shared().push_outbound(msg::HeartbeatAck{.seq = 7, .sent_unix_us = 1000, .received_unix_us = 2000}));
  ASSERT_TRUE(shared().send(msg::ScreenAck{.seq = 5, .accepted = true}));
  // This separates queueing from sending: the stamps must lie 3000 µs after the capture time, so a
  // writer that stamped on entry to the queue would fail.
  clock.advance(3ms);

  ASSERT_TRUE(session.pass().has_value());

  const auto motion = peer_receives();
  ASSERT_TRUE(motion.holds<msg::MouseMotion>());
  EXPECT_EQ(motion.get_if<msg::MouseMotion>()->sent_at_us, now_us());
  EXPECT_EQ(motion.get_if<msg::MouseMotion>()->captured_at_us, captured);
  EXPECT_EQ(peer_receives(),
            core::Message(msg::HeartbeatAck{
                .seq = 7, .sent_unix_us = 1000, .received_unix_us = 2000, .ack_sent_unix_us = now_us()}));
  EXPECT_EQ(peer_receives(), core::Message(msg::ScreenAck{.seq = 5, .accepted = true}));
  EXPECT_EQ(shared().status().queue_len, 0u);
  // Three messages left, but the telemetry counts one, because it follows motion and not
  // acknowledgements.
  EXPECT_EQ(shared().telemetry()->snapshot(0).sent, 1u);
}

TEST_F(Writer, ADroppedSessionEndsItWithoutAWord) {
  // With a 1 ms interval and the clock moved on by 1 s, a heartbeat is long overdue and a message
  // is queued as well. The cut has to be noticed before either is handled, and it comes back as a
  // normal result, not as an error.
  SessionWriter session(shared(), writer, 1ms, 10s);
  ASSERT_TRUE(shared().send(msg::ScreenAck{.seq = 5, .accepted = true}));
  shared().drop_session();
  clock.advance(1s);

  auto pass = session.pass();

  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(*pass, SessionWriter::Pass::Cut);
  EXPECT_EQ(session.heartbeats_sent(), 0u);
}

TEST_F(Writer, AtStopItSendsWhatIsQueuedThenSaysGoodbye) {
  ASSERT_TRUE(shared().send(msg::ReleaseAllInputs{}));
  // Setting the flag before run_writer lets the loop run on the test's own thread and still
  // return. What was queued earlier must reach the peer ahead of the goodbye, or the inputs would
  // stay held after the session is gone.
  shared().stopping.store(true);
  bool bounded = false;

  auto result = run_writer(shared(), writer, 1s, 10s, [&] { bounded = true; });

  EXPECT_TRUE(result.has_value());
  EXPECT_TRUE(bounded);
  EXPECT_EQ(peer_receives(), core::Message(msg::ReleaseAllInputs{}));
  EXPECT_EQ(peer_receives(), core::Message(msg::Disconnect{.reason = "shutting down"}));
}

// The budget is the time left until the next heartbeat, held between 1 ms and 50 ms. After 9900 µs
// of a 10 ms interval 100 µs remain, which is raised to 1 ms; a full second is cut to 50 ms.
TEST_F(Writer, WaitsUntilTheNextHeartbeatWithinOneAndFiftyMilliseconds) {
  SessionWriter session(shared(), writer, 10ms, 10s);
  EXPECT_EQ(session.wait_budget(), 10ms);
  clock.advance(9900us);
  EXPECT_EQ(session.wait_budget(), 1ms);

  SessionWriter slow(shared(), writer, 1s, 10s);
  EXPECT_EQ(slow.wait_budget(), 50ms);
}

using Reader = SessionLoops;

// The reader does not write to the socket itself. It queues the acknowledgement with the receive
// time filled in and ack_sent_unix_us left at 0, for the writer to stamp on the way out. Any
// silence built up by the 1 s advance is reset by the arrival.
TEST_F(Reader, AnswersAHeartbeatThroughTheQueueWithoutTellingTheRuntime) {
  clock.advance(1s);
  peer_sends(msg::Heartbeat{.seq = 7, .sent_unix_us = 1000});

  EXPECT_EQ(read_one(reader, shared()), ReaderEnd::Reading);

  EXPECT_EQ(shared().pop_outbound(),
            std::optional<core::Message>(msg::HeartbeatAck{
                .seq = 7, .sent_unix_us = 1000, .received_unix_us = now_us(), .ack_sent_unix_us = 0}));
  EXPECT_TRUE(fixture.drain().empty());
  EXPECT_EQ(shared().silence(), core::Duration::zero());
}

// Times are in microseconds. The offset is ((received - sent) + (acked - now)) / 2, and the round
// trip is (now - sent) - (acked - received), rounded up to whole milliseconds and not below 0. For
// 1000, 1000, 1000, 2003 that gives -1003 / 2 = -501 µs, or -0.501 ms, and 1003 µs, or 2 ms.
struct ClockCase {
  std::uint64_t sent, received, acked, now;
  double offset_ms;
  std::uint64_t round_trip_ms;
};

TEST_F(Reader, TurnsAcknowledgementsIntoClockSamplesAndRoundTrips) {
  const ClockCase cases[] = {
      {1000, 1600, 1650, 2000, 0.125, 1},  // offset (600 - 350) / 2, round trip 1000 - 50
      {1000, 1000, 997, 1000, -0.001, 1},  // -3 / 2 rounds toward zero; 3 µs is 1 ms rounded up
      {1000, 1000, 1003, 1000, 0.001, 0},  // +3 / 2; acked later than the whole trip: no negative round trip
      {1000, 1000, 1000, 2003, -0.501, 2}, {1000, 2000, 2000, 3000, 0.0, 2},
  };
  for (const ClockCase& c : cases) {
    // Each case gets fresh link state so that samples from an earlier one cannot affect its
    // offset. The streams are shared by all cases, which keeps the chunk counters of both ends in
    // step.
    test::SharedFixture local(clock);
    local.shared->begin_session(mac_peer());
    // The clock must be set before the read, because the reader takes the arrival time of the
    // acknowledgement from it.
    clock.set_unix_micros(static_cast<std::int64_t>(c.now));
    peer_sends(msg::HeartbeatAck{
        .seq = 1, .sent_unix_us = c.sent, .received_unix_us = c.received, .ack_sent_unix_us = c.acked});

    EXPECT_EQ(read_one(reader, *local.shared), ReaderEnd::Reading);

    const LinkStatus status = local.shared->status();
    EXPECT_EQ(status.round_trip_ms, c.round_trip_ms) << c.now;
    ASSERT_TRUE(status.telemetry.clock_offset_ms.has_value());
    EXPECT_DOUBLE_EQ(*status.telemetry.clock_offset_ms, c.offset_ms) << c.now;
  }
}

TEST_F(Reader, PostsMessagesAndRecordsMotionArrivals) {
  const core::Message motion = msg::MouseMotion{.handoff_sequence = 1,
                                                .sequence = 1,
                                                .captured_at_us = now_us(),
                                                .sent_at_us = now_us(),
                                                .target_dx = 1.0,
                                                .target_dy = 0.0};
  peer_sends(motion);
  peer_sends(msg::ScreenAck{.seq = 3, .accepted = false});

  EXPECT_EQ(read_one(reader, shared()), ReaderEnd::Reading);
  EXPECT_EQ(read_one(reader, shared()), ReaderEnd::Reading);

  const auto events = fixture.drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], LinkEvent(LinkEvent::Message{motion}));
  EXPECT_EQ(events[1], LinkEvent(LinkEvent::Message{msg::ScreenAck{.seq = 3, .accepted = false}}));
  // Both messages reach the runtime in the order they were sent, but just the motion counts as an
  // arrival.
  EXPECT_EQ(shared().telemetry()->snapshot(0).arrived, 1u);
}

TEST_F(Reader, APeerGoodbyeIsReportedAndEndsTheSession) {
  peer_sends(msg::ScreenAck{.seq = 1, .accepted = true});
  peer_sends(msg::Disconnect{.reason = "shutting down"});

  EXPECT_EQ(run_reader(reader, shared()), ReaderEnd::PeerDisconnected);

  const auto events = fixture.drain();
  ASSERT_EQ(events.size(), 2u);
  // The goodbye is posted after the message that preceded it, with the peer's own reason, and it
  // is marked retryable so that a later reconnect remains possible.
  EXPECT_EQ(events[1], LinkEvent(LinkEvent::Disconnected{.reason = "shutting down", .retryable = true}));
  EXPECT_FALSE(shared().connected.load());
  EXPECT_FALSE(shared().session_ready.load());
}

TEST_F(Reader, AnUndecodableFrameEndsTheSessionAndShowsWhy) {
  const std::string payload = R"({"t":"Teleport"})";
  // The frame is put together by hand because write_message takes known message types alone. It
  // has a four-byte length, highest byte first, and then the JSON; the payload is 16 bytes long,
  // so the last length byte holds all of it.
  std::vector<std::uint8_t> frame = {0, 0, 0, static_cast<std::uint8_t>(payload.size())};
  frame.insert(frame.end(), payload.begin(), payload.end());
  ASSERT_TRUE(peer_writer.write(frame).has_value());
  ASSERT_TRUE(peer_writer.flush().has_value());
  // The expected text comes from the decoder itself, so this test checks that the error reaches
  // the status without fixing its wording.
  const std::string expected = core::decode_frame(payload).error().message();

  EXPECT_EQ(run_reader(reader, shared()), ReaderEnd::Undecodable);

  EXPECT_EQ(shared().status().last_error, expected);
  EXPECT_FALSE(shared().connected.load());
}

// A paired peer's frame holding a value of a mebibyte: neither the log line nor the error the
// status keeps (and shows) grows with it. Nor does a goodbye of that size.
TEST_F(Reader, AHugeValueFromThePeerIsQuotedCutShortInTheLogAndTheStatus) {
  core::log::ScopedCapture capture;
  const std::string payload = R"({"t":"LayoutState","layout":")" + std::string(1 << 20, 'q') + R"(","revision":1})";
  const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
  std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  frame.insert(frame.end(), payload.begin(), payload.end());
  // The write runs on its own thread because a mebibyte may not fit into the socket's buffer, and
  // writing it here could block before run_reader starts to empty that buffer.
  auto writing = std::async(std::launch::async, [&] {
    return peer_writer.write(frame).has_value() && peer_writer.flush().has_value();
  });

  EXPECT_EQ(run_reader(reader, shared()), ReaderEnd::Undecodable);
  EXPECT_TRUE(writing.get());

  const auto last_error = shared().status().last_error;
  ASSERT_TRUE(last_error.has_value());
  EXPECT_LT(last_error->size(), 2048u);
  // The beginning of the value has to survive the cut, so that the error still tells what was
  // wrong.
  EXPECT_NE(last_error->find("unknown variant `qqq"), std::string::npos) << *last_error;
  for (const auto& event : capture.sink().events()) {
    EXPECT_LT(core::log::format_text(event).size(), 4096u) << event.message;
  }

  // The first run ended the session, so a new one begins on the same state. The streams carry on
  // as they are, because the undecodable frame was read to its end and the next one starts cleanly
  // after it.
  shared().begin_session(mac_peer());
  (void)fixture.drain();
  peer_sends(msg::Disconnect{.reason = std::string(1 << 20, 'r')});
  EXPECT_EQ(run_reader(reader, shared()), ReaderEnd::PeerDisconnected);
  const auto events = fixture.drain();
  ASSERT_EQ(events.size(), 1u);
  const auto* goodbye = events[0].get_if<LinkEvent::Disconnected>();
  ASSERT_NE(goodbye, nullptr);
  // The reason keeps its first 200 characters, and the ellipsis marks that something was cut.
  EXPECT_EQ(goodbye->reason, std::string(200, 'r') + "\u2026");
  for (const auto& event : capture.sink().events()) {
    EXPECT_LT(core::log::format_text(event).size(), 4096u) << event.message;
  }
}

// A stream that ends between frames is no error: last_error stays empty, though the session still
// counts as over.
TEST_F(Reader, TheEndOfTheStreamEndsTheSessionQuietly) {
  sockets.b->shutdown();

  EXPECT_EQ(run_reader(reader, shared()), ReaderEnd::PeerClosed);

  EXPECT_FALSE(shared().status().last_error.has_value());
  EXPECT_FALSE(shared().connected.load());
}

class ReaderWithAFullRuntime : public SessionLoops {
 protected:
  // The base constructor has already drained the queue, so its single slot is free and this
  // message takes it. The next message the reader posts finds no room.
  ReaderWithAFullRuntime() : SessionLoops(1) {
    EXPECT_TRUE(fixture.shared->post_peer_message(msg::ScreenAck{.seq = 1, .accepted = true}));
  }
};

TEST_F(ReaderWithAFullRuntime, WaitsForRoomInsteadOfDroppingTheMessage) {
  peer_sends(msg::ScreenAck{.seq = 2, .accepted = true});
  // read_one blocks until there is room, so it needs its own thread. Still being unfinished after
  // 20 ms shows that it waits and has not dropped the message and returned.
  auto reading = std::async(std::launch::async, [&] { return read_one(reader, shared()); });
  EXPECT_EQ(reading.wait_for(20ms), std::future_status::timeout);

  // Taking out the first event frees the slot, which lets the waiting reader post the second
  // message and return.
  ASSERT_TRUE(fixture.channel.second.try_recv().has_value());

  EXPECT_EQ(reading.get(), ReaderEnd::Reading);
  const std::vector<LinkEvent> expected = {LinkEvent::Message{msg::ScreenAck{.seq = 2, .accepted = true}}};
  EXPECT_EQ(fixture.drain(), expected);
}

TEST_F(ReaderWithAFullRuntime, StopsWaitingWhenTheSessionIsCut) {
  peer_sends(msg::ScreenAck{.seq = 2, .accepted = true});
  auto reading = std::async(std::launch::async, [&] { return read_one(reader, shared()); });

  // No event is taken out here, so the cut is what must release the reader; without that check in
  // its wait, get() below would hang.
  shared().drop_session();

  EXPECT_EQ(reading.get(), ReaderEnd::Cut);
}

}  // namespace
}  // namespace brindlepot::net
