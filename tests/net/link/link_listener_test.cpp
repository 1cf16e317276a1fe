#include "net/link/listener.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <string>
#include <vector>

#include "core/base/log.h"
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
  SocketHandover handover;

  TcpStream connect() {
    return TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value();
  }
};

TEST_F(ListenerTest, HandsALocalConnectionOver) {
  auto client = connect();

  EXPECT_EQ(listener_step(listener, handover, *fixture.shared), ListenerStep::Continue);

  auto accepted = handover.try_take();
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->peer, client.local_address().value());
}

TEST_F(ListenerTest, RefusesAPeerOutsideTheRule) {
  core::log::ScopedCapture capture;
  auto client = connect();

  const auto step = listener_step(listener, handover, *fixture.shared, [](const core::IpAddress&) { return false; });

  EXPECT_EQ(step, ListenerStep::Continue);
  EXPECT_FALSE(handover.try_take().has_value());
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

  EXPECT_EQ(listener_step(listener, handover, *fixture.shared), ListenerStep::End);
  EXPECT_TRUE(closed_by_peer(client));
}

TEST_F(ListenerTest, EndsWhenTheSupervisorIsGone) {
  handover.close();
  auto client = connect();

  EXPECT_EQ(listener_step(listener, handover, *fixture.shared), ListenerStep::End);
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

  EXPECT_EQ(listener_step(listener, handover, *fixture.shared), ListenerStep::Continue);
  EXPECT_GE(clock.now() - before, kAcceptErrorPause);

  fixture.shared->stopping = true;
  EXPECT_EQ(listener_step(listener, handover, *fixture.shared), ListenerStep::End);
}

TEST(SocketHandoverTest, KeepsOnlyTheNewestWaitingConnection) {
  auto listener = test::loopback_listener();
  std::vector<TcpStream> clients;
  SocketHandover handover;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(TcpStream::connect(listener.local_address().value(), std::chrono::seconds(1)).value());
    auto accepted = listener.accept_for(std::chrono::seconds(1)).value();
    ASSERT_EQ(handover.offer(AcceptedPeer{std::move(accepted.stream), accepted.peer}), SocketHandover::Offer::Waiting);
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
  EXPECT_EQ(handover.offer(AcceptedPeer{std::move(late.stream), late.peer}), SocketHandover::Offer::Closed);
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
    return AcceptedPeer{std::move(accepted.stream), SocketAddress(*core::IpAddress::parse(ip), 40000)};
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
