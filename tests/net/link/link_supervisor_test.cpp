/*
 * Drives the supervisor one pass at a time and checks how long it waits, which state it shows,
 * which events it posts and what becomes of the queue. A pass first waits out the back-off, except
 * for the very first, then dials or takes an inbound connection and runs the scripted session on
 * it. Session outcomes come from FakeSession, whose steps must be queued before the pass that uses
 * them. Because the clock is fake, the waits can be compared exactly, and only the huge back-off
 * test needs a second thread.
 */
#include "net/link/supervisor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/base/log.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "net/link/link_test_util.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
using Pass = Supervisor::Pass;
using test::FakeSession;

// The supervisor on a fake clock without a listener: every wait passes at once on the clock,
// and the peer it dials is a loopback listener whose backlog completes the connections.
class SupervisorTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  test::SharedFixture fixture{clock};
  LinkShared& shared = *fixture.shared;
  // Shared with the runner in the config, so a test can script steps and inspect calls after the
  // supervisor has taken that config.
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  TcpListener peer = test::loopback_listener();

  LinkConfig config(bool dial = true) {
    LinkConfig config;
    // Without an address the supervisor has nothing to dial and can only be reached through a
    // handover.
    if (dial) config.peer_address = "127.0.0.1:" + std::to_string(peer.local_address().value().port());
    // No jitter and a factor of two make the waits exact: 100, 200, 400 and 800 ms, then 1 s from
    // there on.
    config.backoff = {.initial_delay = 100ms, .max_delay = 1s, .multiplier = 2.0, .jitter = 0.0, .max_attempts = std::nullopt};
    config.handshake_timeout = 1s;
    config.run_session = FakeSession::runner(session);
    config.clock = &clock;
    return config;
  }

  // Runs one pass; returns the fake time it took.
  core::Duration pass(Supervisor& supervisor, Pass expected = Pass::Continue) {
    const auto before = clock.now();
    EXPECT_EQ(supervisor.run_pass(), expected);
    return clock.now() - before;
  }

  // Draining empties the channel, so each call returns only what was posted since the last one and
  // discards events of other kinds.
  std::vector<LinkEvent::Disconnected> disconnections() {
    std::vector<LinkEvent::Disconnected> out;
    for (const auto& event : fixture.drain()) {
      if (const auto* disconnected = event.get_if<LinkEvent::Disconnected>()) out.push_back(*disconnected);
    }
    return out;
  }
};

TEST_F(SupervisorTest, FailuresBackOffAndOnlyNonRetryableOnesPauseLonger) {
  core::log::ScopedCapture capture;
  Supervisor supervisor(config(), fixture.shared, nullptr);
  // One step is used per pass, in this order.
  session->then_fail(NetError::heartbeat_timeout());
  session->then_fail(NetError::pairing_declined());
  session->then_fail(NetError::handshake("bad message"));

  // First pass: no wait; a retryable failure shows Failed and is reported once.
  EXPECT_EQ(pass(supervisor), 0ns);
  ASSERT_EQ(session->call_count(), 1u);
  EXPECT_FALSE(session->calls()[0].inbound);
  EXPECT_EQ(session->calls()[0].state_at_call, ConnectionState::Handshaking);
  auto record = shared.status_record();
  EXPECT_EQ(record.state, ConnectionState::Failed);
  EXPECT_EQ(record.last_error, "the peer did not respond within the heartbeat timeout");
  EXPECT_EQ(disconnections(), (std::vector<LinkEvent::Disconnected>{{"the peer did not respond within the heartbeat timeout",
                                                                     true, NetError::Kind::HeartbeatTimeout}}));

  // Second pass: the back-off wait, then a refusal that retrying cannot cure pauses 5 s more.
  EXPECT_EQ(pass(supervisor), 100ms + kNonRetryablePause);
  // The declined pairing still counts towards the back-off, which is why the third pass waits 200
  // ms and not 100 ms again.
  EXPECT_EQ(shared.status_record().reconnect_attempt, 1u);
  EXPECT_EQ(shared.status_record().state, ConnectionState::Failed);
  EXPECT_EQ(disconnections(),
            (std::vector<LinkEvent::Disconnected>{{"pairing was declined", false, NetError::Kind::PairingDeclined}}));

  // Third pass: the back-off doubled; no extra pause for a retryable error.
  EXPECT_EQ(pass(supervisor), 200ms);
  EXPECT_EQ(shared.status_record().reconnect_attempt, 2u);

  const auto logged = capture.sink().events();
  std::size_t warnings = 0;
  for (const auto& event : logged) {
    if (event.message != "session ended") continue;
    ++warnings;
    ASSERT_NE(event.field("peer_addr"), nullptr);
    EXPECT_EQ(std::get<std::string>(*event.field("peer_addr")), peer.local_address().value().to_string());
  }
  // One warning per failed session, retryable or not, each naming the dialed address.
  EXPECT_EQ(warnings, 3u);
}

TEST_F(SupervisorTest, ACleanEndResetsTheAttemptCounter) {
  Supervisor supervisor(config(), fixture.shared, nullptr);
  session->then_fail(NetError::closed("peer closed during the handshake"));
  session->then_fail(NetError::closed("peer closed during the handshake"));
  session->then(FakeSession::Step::CleanEnd);
  session->then(FakeSession::Step::CleanEnd);

  pass(supervisor);
  pass(supervisor);
  // The waits so far are 0, 100 and 200 ms. This session ends cleanly and puts the counter back to
  // 0, so the pass after it waits 100 ms instead of 400.
  EXPECT_EQ(pass(supervisor), 200ms);
  EXPECT_EQ(supervisor.backoff().attempt(), 0u);

  auto record = shared.status_record();
  EXPECT_EQ(record.state, ConnectionState::Connected);  // until the next pass begins its wait
  EXPECT_FALSE(record.last_error.has_value());
  EXPECT_FALSE(record.peer_addr.has_value());
  EXPECT_EQ(record.peer_device_id, "0123456789abcdef");  // the last peer stays known
  const auto events = fixture.drain();
  // Guards the index two from the end. Events of the two failed passes are still in the list, so
  // only its tail is checked.
  ASSERT_GE(events.size(), 2u);
  EXPECT_NE(events[events.size() - 2].get_if<LinkEvent::Connected>(), nullptr);
  EXPECT_EQ(events.back(), LinkEvent(LinkEvent::Disconnected{"session ended", true}));

  EXPECT_EQ(pass(supervisor), 100ms);
  EXPECT_EQ(shared.status_record().reconnect_attempt, 1u);
}

TEST_F(SupervisorTest, ADialFailureShowsTheErrorWithoutAnEvent) {
  auto settings = config();
  // Nothing listens on this port, so the dial itself fails and no session starts. That is why the
  // state returns to Listening and no Disconnected event is posted, unlike a failure after
  // connecting.
  settings.peer_address = "127.0.0.1:" + std::to_string(test::closed_port());
  Supervisor supervisor(std::move(settings), fixture.shared, nullptr);
  ASSERT_TRUE(shared.send(core::msg::ReleaseAllInputs{}).has_value());

  pass(supervisor);

  const auto record = shared.status_record();
  EXPECT_EQ(record.state, ConnectionState::Listening);
  ASSERT_TRUE(record.last_error.has_value());
  EXPECT_TRUE(record.last_error->starts_with("i/o error: ")) << *record.last_error;
  EXPECT_TRUE(fixture.drain().empty());
  EXPECT_EQ(session->call_count(), 0u);
  EXPECT_EQ(shared.status().queue_len, 1u);  // kept for the session that comes later
}

// The counterpart of the dial failure above: once a connection was made and its session failed,
// messages queued for it are discarded, so they cannot reach a later session.
TEST_F(SupervisorTest, TheQueueIsClearedWhenAnAttemptEnds) {
  Supervisor supervisor(config(), fixture.shared, nullptr);
  session->then_fail(NetError::heartbeat_timeout());
  ASSERT_TRUE(shared.send(core::msg::ReleaseAllInputs{}).has_value());

  pass(supervisor);

  EXPECT_EQ(shared.status().queue_len, 0u);
  EXPECT_FALSE(shared.connected.load());
}

// With no address and no handover, no pass has anything to serve, yet the back-off grows as it
// does after failures.
TEST_F(SupervisorTest, AnAcceptOnlySideCountsEveryWait) {
  Supervisor supervisor(config(/*dial=*/false), fixture.shared, nullptr);

  EXPECT_EQ(pass(supervisor), 0ns);
  EXPECT_EQ(shared.status_record().state, ConnectionState::Listening);
  EXPECT_EQ(pass(supervisor), 100ms);
  EXPECT_EQ(pass(supervisor), 200ms);
  EXPECT_EQ(shared.status_record().reconnect_attempt, 2u);
  EXPECT_EQ(session->call_count(), 0u);
}

TEST_F(SupervisorTest, AZeroHandshakeTimeoutEndsTheAttemptWithAnIoError) {
  auto settings = config();
  // The connection is made, but a zero time-out cannot be applied to it, so the attempt ends
  // before the runner is called. It counts as a failed attempt, with state Failed and one event.
  settings.handshake_timeout = 0ns;
  Supervisor supervisor(std::move(settings), fixture.shared, nullptr);

  pass(supervisor);

  EXPECT_EQ(session->call_count(), 0u);
  EXPECT_EQ(shared.status_record().state, ConnectionState::Failed);
  const auto disconnected = disconnections();
  ASSERT_EQ(disconnected.size(), 1u);
  EXPECT_TRUE(disconnected[0].reason.starts_with("i/o error: ")) << disconnected[0].reason;
}

TEST_F(SupervisorTest, TheNewestWaitingConnectionIsServed) {
  auto handover = std::make_shared<SocketHandover>();
  // Keeps the client ends open, and their ports tell the two connections apart, since both come
  // from the same loopback address.
  std::vector<TcpStream> clients;
  for (int i = 0; i < 2; ++i) {
    clients.push_back(TcpStream::connect(peer.local_address().value(), 1s).value());
    auto accepted = peer.accept_for(1s).value();
    // The second offer has the same source address as the first and takes its place, so one
    // connection is left to serve.
    handover->offer(
        AcceptedPeer{.stream = std::move(accepted.stream), .peer = accepted.peer, .handshake = std::nullopt});
  }
  Supervisor supervisor(config(/*dial=*/false), fixture.shared, handover);
  session->then(FakeSession::Step::CleanEnd);

  pass(supervisor);  // the first pass never waits, so it only listens
  pass(supervisor);

  ASSERT_EQ(session->call_count(), 1u);
  const auto call = session->calls()[0];
  EXPECT_TRUE(call.inbound);
  EXPECT_EQ(call.peer_addr, clients[1].local_address().value());
}

TEST_F(SupervisorTest, StopEndsTheLoopAndLeavesTheStateIdle) {
  Supervisor supervisor(config(), fixture.shared, nullptr);
  session->then_fail(NetError::pairing_declined());
  pass(supervisor);

  shared.stopping = true;
  // A back-off and its pause would otherwise be due; the raised flag ends the pass before any time
  // goes by.
  EXPECT_EQ(pass(supervisor, Pass::Stop), 0ns);
  // Runs on the test's own thread, so it must see the flag and return by itself, setting Idle on
  // the way out.
  supervisor.run();
  EXPECT_EQ(shared.status_record().state, ConnectionState::Idle);
}

TEST_F(SupervisorTest, AHugeBackOffWaitsUntilStopInsteadOfWrapping) {
  auto settings = config(/*dial=*/false);
  // Adding this delay to the current time would overflow. A wrapped deadline lies in the past, and
  // the pass would then return Continue at once instead of waiting.
  settings.backoff.initial_delay = settings.backoff.max_delay = std::chrono::nanoseconds::max();
  Supervisor supervisor(std::move(settings), fixture.shared, nullptr);
  // Uses up the pass that never waits, so that the next one meets the huge delay.
  pass(supervisor);

  const core::Instant before = clock.now();
  std::thread waiter([&] { EXPECT_EQ(supervisor.run_pass(), Pass::Stop); });
  // The fake clock passes each wait at once, so a waiting supervisor moves it on slice by slice.
  (void)test::eventually([&] { return clock.now() - before >= std::chrono::hours(1); });
  // Only this flag can end the wait, hence the Stop expected in the thread. It is raised whether
  // or not the hour was reached, so the join below can finish.
  shared.stopping = true;
  waiter.join();
}

TEST_F(SupervisorTest, TheNonRetryablePauseEndsEarlyOnStop) {
  auto settings = config();
  // The session runner itself raises the stop flag, as PeerLink::stop would during the session.
  settings.run_session = [](SessionAttempt& attempt) -> std::expected<void, NetError> {
    // Raised before the error is returned, so the flag is already up when the pause would begin.
    attempt.shared->stopping = true;
    return std::unexpected(NetError::pinned_key_mismatch("0123456789abcdef"));
  };
  Supervisor supervisor(std::move(settings), fixture.shared, nullptr);

  // A first pass has no back-off, so the time measured here is the pause alone.
  EXPECT_LT(pass(supervisor, Pass::Stop), kNonRetryablePause);
}

}  // namespace
}  // namespace brindlepot::net
