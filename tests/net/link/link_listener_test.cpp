#include "net/link/listener.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <deque>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/base/log.h"
#include "net/link/session_test_util.h"
#include "net/sockets/readiness.h"
#include "support/fake_clock.h"
#include "net/link/link_test_util.h"

namespace brindlepot::net {
namespace {

// Whether the far end closed `stream` (read returns the end of the stream within a second).
bool closed_by_peer(TcpStream& stream) {
  if (!stream.set_timeouts(std::chrono::seconds(1))) return false;
  std::uint8_t byte = 0;
  auto read = stream.read_some({&byte, 1});
  return read.has_value() && *read == 0;
}

class ListenerTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  test::SharedFixture fixture{clock};
  TcpListener listener = test::loopback_listener();
  DeviceIdentity pc = test::identity_named("Desk PC");
  InboundHandshakes arrivals{pc, std::chrono::seconds(5), clock};
  SocketHandover handover;

  TcpStream connect() {
    return TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value();
  }
  ListenerStep step(const PeerAddressRule& rule = is_local_peer) {
    return listener_step(listener, arrivals, handover, *fixture.shared, rule);
  }
};

// A dialing peer's handshake runs on the listener's thread; the connection is handed over with
// what the handshake proved, and nothing the peer sent after its last message was read.
TEST_F(ListenerTest, HandsAConnectionOverOnceItsHandshakeIsDone) {
  const DeviceIdentity mac = test::identity_named("Studio Mac");
  auto dialing = std::async(std::launch::async, [&] {
    auto stream = connect();
    (void)stream.set_timeouts(std::chrono::seconds(5));
    TcpByteStream bytes(stream.try_clone().value());
    auto outcome = noise_handshake(bytes, mac, HandshakeRole::Initiator);
    const std::uint8_t after = 42;
    (void)stream.write_all({&after, 1});
    return std::pair{std::move(stream), std::move(outcome)};
  });

  std::optional<AcceptedPeer> accepted;
  for (int i = 0; i < 50 && !accepted; ++i) {
    ASSERT_EQ(step(), ListenerStep::Continue);
    accepted = handover.try_take();
  }
  ASSERT_TRUE(accepted.has_value());
  auto [client, outcome] = dialing.get();
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
  EXPECT_EQ(accepted->peer, client.local_address().value());
  ASSERT_TRUE(accepted->handshake.has_value());
  EXPECT_EQ(accepted->handshake->peer_device_id, mac.device_id);
  EXPECT_EQ(accepted->handshake->handshake_hash, outcome->handshake_hash);
  EXPECT_EQ(accepted->handshake->local_role, HandshakeRole::Responder);
  EXPECT_EQ(arrivals.size(), 0u);
  std::uint8_t after = 0;
  ASSERT_TRUE(accepted->stream.set_timeouts(std::chrono::seconds(5)));
  EXPECT_EQ(accepted->stream.read_some({&after, 1}).value_or(0), 1u);
  EXPECT_EQ(after, 42);
}

// Until its first handshake message has come, a connection only waits, and not for long.
TEST_F(ListenerTest, AConnectionThatSendsNothingIsClosedAfterASecond) {
  auto silent = connect();
  ASSERT_EQ(step(), ListenerStep::Continue);
  ASSERT_EQ(arrivals.size(), 1u);
  clock.advance(InboundHandshakes::kFirstMessageWait - std::chrono::milliseconds(1));
  ASSERT_EQ(step(), ListenerStep::Continue);
  EXPECT_EQ(arrivals.size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(step(), ListenerStep::Continue);
  EXPECT_EQ(arrivals.size(), 0u);
  EXPECT_TRUE(closed_by_peer(silent));
  EXPECT_FALSE(handover.try_take().has_value());
}

TEST_F(ListenerTest, RefusesAPeerOutsideTheRule) {
  core::log::ScopedCapture capture;
  auto client = connect();

  const auto step_result = step([](const core::IpAddress&) { return false; });

  EXPECT_EQ(step_result, ListenerStep::Continue);
  EXPECT_EQ(arrivals.size(), 0u);
  EXPECT_TRUE(closed_by_peer(client));
  const auto events = capture.sink().events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, core::log::Level::Warn);
  EXPECT_EQ(events[0].message, "refused a connection from a non-local address");
  ASSERT_NE(events[0].field("peer"), nullptr);
  EXPECT_EQ(std::get<std::string>(*events[0].field("peer")), "127.0.0.1");
}

TEST_F(ListenerTest, EndsWhenStoppingAndClosesTheWakingConnection) {
  fixture.shared->stopping = true;
  auto client = connect();

  EXPECT_EQ(step(), ListenerStep::End);
  EXPECT_TRUE(closed_by_peer(client));
}

TEST_F(ListenerTest, EndsWhenTheSupervisorIsGone) {
  handover.close();
  auto client = connect();

  EXPECT_EQ(step(), ListenerStep::End);
  EXPECT_TRUE(closed_by_peer(client));
}

TEST_F(ListenerTest, PausesAfterAFailedAcceptInsteadOfSpinning) {
#ifdef _WIN32
  GTEST_SKIP() << "Winsock refuses to shut down a listening socket (WSAENOTCONN), so accept cannot be made "
                  "to fail at will; the pause is the same code on every system";
#else
  // A listening socket shut down for reading fails every accept at once.
  ASSERT_EQ(::shutdown(listener.socket().native(), SHUT_RDWR), 0);
#endif
  const auto before = clock.now();

  EXPECT_EQ(step(), ListenerStep::Continue);
  EXPECT_GE(clock.now() - before, kAcceptErrorPause);

  fixture.shared->stopping = true;
  EXPECT_EQ(step(), ListenerStep::End);
}

// Connections in their handshake, told apart by the address of another computer each is given.
class Arrivals : public ::testing::Test {
 protected:
  // A connection from `ip` as the listener would admit it; its client end is kept.
  TcpStream& admit(const char* ip) {
    clients.push_back(TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value());
    auto accepted = listener.accept_for(std::chrono::seconds(1)).value();
    arrivals.admit(std::move(accepted.stream), SocketAddress(*core::IpAddress::parse(ip), 40000));
    return clients.back();
  }
  // The initiator's first message (an ephemeral key), as a dialing peer sends it at once.
  static void send_first_message(TcpStream& client, const DeviceIdentity& identity) {
    auto steps = HandshakeSteps::start(identity, HandshakeRole::Initiator).value();
    ASSERT_TRUE(client.write_all(steps.write_frame().value()).has_value());
  }
  // One round as the listener runs it: what can be read now, then the deadlines.
  std::vector<AcceptedPeer> step() {
    const auto sockets = arrivals.sockets();
    return arrivals.step(wait_readable(sockets, std::chrono::milliseconds(200)).value());
  }

  test::FakeClock clock;
  TcpListener listener = test::loopback_listener();
  DeviceIdentity pc = test::identity_named("Desk PC");
  DeviceIdentity mac = test::identity_named("Studio Mac");
  InboundHandshakes arrivals{pc, std::chrono::seconds(5), clock};
  std::deque<TcpStream> clients;
};

// A connection that sent its first message then fell silent holds its place for the handshake
// time-out, beside others, and not beyond it.
TEST_F(Arrivals, AHandshakeThatFallsSilentEndsAfterTheHandshakeTimeout) {
  TcpStream& quiet = admit("192.168.1.2");
  send_first_message(quiet, mac);
  ASSERT_TRUE(step().empty());  // its length
  ASSERT_TRUE(step().empty());  // the message, answered
  // The answer came: this side's ephemeral and static keys.
  std::uint8_t answer[2] = {};
  ASSERT_TRUE(quiet.set_timeouts(std::chrono::seconds(5)));
  ASSERT_TRUE(quiet.read_exact(answer).has_value());
  EXPECT_EQ((answer[0] << 8) | answer[1], 96);

  clock.advance(std::chrono::seconds(5) - std::chrono::milliseconds(1));
  (void)step();
  EXPECT_EQ(arrivals.size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  (void)step();
  EXPECT_EQ(arrivals.size(), 0u);
}

// Bounds: four connections from one address, sixty-four in all. A newer one from a full address
// closes that address's oldest; a full set closes its oldest connection still waiting for a first
// message, so one that has started its handshake keeps its place.
TEST_F(Arrivals, OneAddressHoldsFourPlacesAndTheWholeSetSixtyFour) {
  for (int i = 0; i < 5; ++i) admit("192.168.1.2");
  EXPECT_EQ(arrivals.size(), InboundHandshakes::kMaxPerSource);
  EXPECT_TRUE(closed_by_peer(clients[0]));

  TcpStream& started = admit("192.168.1.3");
  send_first_message(started, mac);
  for (int i = 0; i < 3; ++i) (void)step();
  for (std::size_t i = arrivals.size(); i < InboundHandshakes::kMaxConnections; ++i) {
    admit(("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1)).c_str());
  }
  ASSERT_EQ(arrivals.size(), InboundHandshakes::kMaxConnections);
  admit("10.1.0.1");
  EXPECT_EQ(arrivals.size(), InboundHandshakes::kMaxConnections);
  EXPECT_TRUE(closed_by_peer(clients[1])) << "the oldest silent one";
  EXPECT_FALSE(closed_by_peer(started)) << "the one in its handshake";
}

// A message announced longer than any handshake message closes the connection at once.
TEST_F(Arrivals, AnOverLongMessageIsRefused) {
  TcpStream& client = admit("192.168.1.2");
  const std::uint8_t header[2] = {0x10, 0x01};
  ASSERT_TRUE(client.write_all(header).has_value());
  (void)step();
  EXPECT_EQ(arrivals.size(), 0u);
  EXPECT_TRUE(closed_by_peer(client));
}

TEST(SocketHandoverTest, KeepsOnlyTheNewestWaitingConnection) {
  auto listener = test::loopback_listener();
  std::vector<TcpStream> clients;
  SocketHandover handover;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value());
    auto accepted = listener.accept_for(std::chrono::seconds(1)).value();
    ASSERT_EQ(handover.offer(
                  AcceptedPeer{.stream = std::move(accepted.stream), .peer = accepted.peer, .handshake = std::nullopt}),
              SocketHandover::Offer::Waiting);
  }

  EXPECT_EQ(handover.superseded(), 2u);
  EXPECT_TRUE(closed_by_peer(clients[0]));
  EXPECT_TRUE(closed_by_peer(clients[1]));
  auto newest = handover.try_take();
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->peer, clients[2].local_address().value());
  EXPECT_FALSE(handover.take_for(std::chrono::milliseconds(1)).has_value());

  // Once the supervisor is gone, an offered connection is closed rather than kept.
  handover.close();
  clients.push_back(TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value());
  auto late = listener.accept_for(std::chrono::seconds(1)).value();
  EXPECT_EQ(
      handover.offer(AcceptedPeer{.stream = std::move(late.stream), .peer = late.peer, .handshake = std::nullopt}),
      SocketHandover::Offer::Closed);
  EXPECT_TRUE(closed_by_peer(clients[3]));
}

// The listener tells computers apart by their address; real connections stand for them here,
// each given the address of another computer.
class SocketHandoverLine : public ::testing::Test {
 protected:
  // A connection from `ip`; its client end is kept to see whether the connection was closed.
  AcceptedPeer from(const char* ip) {
    clients.push_back(TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value());
    auto accepted = listener.accept_for(std::chrono::seconds(1)).value();
    return AcceptedPeer{.stream = std::move(accepted.stream),
                        .peer = SocketAddress(*core::IpAddress::parse(ip), 40000),
                        .handshake = std::nullopt};
  }
  std::string next_source() {
    auto taken = handover.try_take();
    return taken ? taken->peer.ip().to_string() : "none";
  }

  TcpListener listener = test::loopback_listener();
  std::vector<TcpStream> clients;
  SocketHandover handover;
};

TEST_F(SocketHandoverLine, ServesSourcesInArrivalOrderWithOnePlaceEach) {
  ASSERT_EQ(handover.offer(from("192.168.1.2")), SocketHandover::Offer::Waiting);
  ASSERT_EQ(handover.offer(from("192.168.1.3")), SocketHandover::Offer::Waiting);
  // A newer connection from .2 takes the older one's place at the back of the line.
  ASSERT_EQ(handover.offer(from("192.168.1.2")), SocketHandover::Offer::Waiting);
  EXPECT_TRUE(closed_by_peer(clients[0]));
  EXPECT_EQ(handover.superseded(), 1u);

  EXPECT_EQ(next_source(), "192.168.1.3");
  EXPECT_EQ(next_source(), "192.168.1.2");
  EXPECT_EQ(next_source(), "none");
}

TEST_F(SocketHandoverLine, AFullLineRefusesNewSources) {
  for (std::size_t i = 0; i < SocketHandover::kMaxWaiting; ++i) {
    const std::string ip = "10.0.0." + std::to_string(i + 1);
    ASSERT_EQ(handover.offer(from(ip.c_str())), SocketHandover::Offer::Waiting) << ip;
  }
  EXPECT_EQ(handover.offer(from("10.0.1.1")), SocketHandover::Offer::Refused);
  EXPECT_TRUE(closed_by_peer(clients.back()));
  // A waiting source still gets its newer connection in.
  EXPECT_EQ(handover.offer(from("10.0.0.1")), SocketHandover::Offer::Waiting);

  EXPECT_EQ(next_source(), "10.0.0.2");
  EXPECT_EQ(handover.offer(from("10.0.1.1")), SocketHandover::Offer::Waiting) << "a place came free";
}

// A host that opens connections over and over holds either the handshake or one place, never
// both, so the next in line is another computer.
TEST_F(SocketHandoverLine, TheSourceInItsHandshakeCannotAlsoWait) {
  handover.set_handshaking(*core::IpAddress::parse("192.168.1.2"));
  EXPECT_EQ(handover.offer(from("192.168.1.2")), SocketHandover::Offer::Refused);
  EXPECT_TRUE(closed_by_peer(clients.back()));
  EXPECT_EQ(handover.offer(from("192.168.1.3")), SocketHandover::Offer::Waiting);
  // Once its session runs, the same computer may wait for the next attempt (it restarted, say).
  EXPECT_EQ(handover.offer(from("192.168.1.2"), /*session_running=*/true), SocketHandover::Offer::Waiting);

  handover.set_handshaking(std::nullopt);
  EXPECT_EQ(next_source(), "192.168.1.3");
  EXPECT_EQ(next_source(), "192.168.1.2");
}

}  // namespace
}  // namespace brindlepot::net
