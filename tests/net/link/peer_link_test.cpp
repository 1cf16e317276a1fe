#include "net/link/peer_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/link/link_test_util.h"
#include "net/link/session_test_util.h"
#include "net/link/listener.h"
#include "net/net_error.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
using test::FakeSession;

bool closed_by_peer(TcpStream& stream) {
  if (!stream.set_timeouts(2s)) return false;
  std::uint8_t byte = 0;
  auto read = stream.read_some({&byte, 1});
  return read.has_value() && *read == 0;
}

// Real threads and sockets on 127.0.0.1 with millisecond back-off; the session is a fake, which
// gets accepted connections with the handshake done.
class PeerLinkTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  DeviceIdentity pc = test::identity_named("Desk PC");
  DeviceIdentity mac = test::identity_named("Studio Mac");

  TcpStream dial(const PeerLink& link) { return test::handshaken_connection(*link.listen_address(), mac); }

  LinkConfig config() {
    LinkConfig config;
    config.identity = pc;
    config.listen_addr = test::loopback(0);
    config.backoff = {.initial_delay = 1ms, .max_delay = 5ms, .multiplier = 2.0, .jitter = 0.2, .max_attempts = std::nullopt};
    config.handshake_timeout = 2s;
    config.run_session = FakeSession::runner(session);
    return config;
  }

  // Waits (briefly, in real time) for the next event.
  static std::optional<LinkEvent> next_event(PeerLink& link) {
    auto event = link.events().recv_for(5s);
    if (!event) return std::nullopt;
    return std::move(*event);
  }

  static bool wait_for_state(PeerLink& link, ConnectionState state) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (link.status().state != state) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

TEST_F(PeerLinkTest, AcceptsASessionAndReconnectsAfterItIsDropped) {
  auto link = PeerLink::start(config());
  ASSERT_TRUE(link.has_value()) << link.error().message();
  ASSERT_TRUE(link->listen_address().has_value());
  EXPECT_NE(link->listen_address()->port(), 0);
  EXPECT_EQ(link->send(core::msg::Key{.key = core::KeyCode::A, .pressed = true}).error().kind(),
            NetError::Kind::NotPaired);

  auto client = dial(*link);
  auto event = next_event(*link);
  ASSERT_TRUE(event.has_value());
  const auto* connected = event->get_if<LinkEvent::Connected>();
  ASSERT_NE(connected, nullptr);
  EXPECT_TRUE(connected->inbound);
  EXPECT_EQ(connected->peer_addr, client.local_address().value());
  EXPECT_EQ(link->status().state, ConnectionState::Connected);
  EXPECT_TRUE(link->send(core::msg::Key{.key = core::KeyCode::A, .pressed = true}).has_value());

  link->drop_session();
  event = next_event(*link);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(*event, LinkEvent(LinkEvent::Disconnected{"session ended", true}));
  EXPECT_TRUE(closed_by_peer(client));
  ASSERT_TRUE(wait_for_state(*link, ConnectionState::Listening));
  EXPECT_EQ(link->status().queue_len, 0u);

  auto second = dial(*link);
  ASSERT_TRUE(session->wait_for_calls(2));
  link->stop();
  EXPECT_TRUE(closed_by_peer(second));
  EXPECT_EQ(link->status().state, ConnectionState::Idle);
}

TEST_F(PeerLinkTest, ConnectionsArrivingDuringASessionLeaveOnlyTheNewestWaiting) {
  auto link = PeerLink::start(config()).value();
  auto first = dial(link);
  ASSERT_TRUE(session->wait_for_calls(1));

  std::vector<TcpStream> waiting;
  for (int i = 0; i < 3; ++i) waiting.push_back(dial(link));
  EXPECT_TRUE(closed_by_peer(waiting[0]));
  EXPECT_TRUE(closed_by_peer(waiting[1]));
  EXPECT_EQ(session->call_count(), 1u);

  link.drop_session();
  ASSERT_TRUE(session->wait_for_calls(2));
  EXPECT_EQ(session->calls()[1].peer_addr, waiting[2].local_address().value());
}

TEST_F(PeerLinkTest, DialsTheConfiguredPeer) {
  auto peer = test::loopback_listener();
  auto settings = config();
  settings.listen_addr.reset();
  settings.peer_address = "127.0.0.1:" + std::to_string(peer.local_address().value().port());
  auto link = PeerLink::start(std::move(settings)).value();
  EXPECT_FALSE(link.listen_address().has_value());

  auto accepted = peer.accept_for(5s);
  ASSERT_TRUE(accepted.has_value());
  auto event = next_event(link);
  ASSERT_TRUE(event.has_value());
  ASSERT_NE(event->get_if<LinkEvent::Connected>(), nullptr);
  EXPECT_FALSE(event->get_if<LinkEvent::Connected>()->inbound);

  link.stop();
  EXPECT_TRUE(closed_by_peer(accepted->stream));
}

TEST_F(PeerLinkTest, StopIsIdempotentAndPrompt) {
  auto link = PeerLink::start(config()).value();
  const auto started = std::chrono::steady_clock::now();
  link.stop();
  link.stop();
  // The listener's wait is cut by stop's own connection rather than run out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kAcceptSlice);
}

TEST_F(PeerLinkTest, StartFailsWhenThePortIsTaken) {
  auto taken = test::loopback_listener();
  auto settings = config();
  settings.listen_addr = taken.local_address().value();

  auto link = PeerLink::start(std::move(settings));

  ASSERT_FALSE(link.has_value());
  EXPECT_TRUE(link.error().is_address_in_use());
}

TEST_F(PeerLinkTest, StartRefusesAConfigurationItCannotRun) {
  auto no_queue = config();
  no_queue.queue_capacity = 0;
  auto link = PeerLink::start(std::move(no_queue));
  ASSERT_FALSE(link.has_value());
  EXPECT_EQ(link.error().message(), "configuration error: queue capacity must be positive");
}

}  // namespace
}  // namespace brindlepot::net
