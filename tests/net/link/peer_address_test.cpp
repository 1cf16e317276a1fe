/*
 * Covers the way from a configured peer address to a connected stream: completing the port,
 * judging whether the address is local, and dialing. The dial tests use loopback listeners or an
 * address the rule refuses, so they need no outside network. The last test checks that a socket
 * error keeps its meaning once it is turned into a NetError.
 */
#include "net/link/peer_address.h"

#include <gtest/gtest.h>

#include <string>

#include "net/link/link_test_util.h"
#include "net/sockets/tcp_listener.h"

namespace brindlepot::net {
namespace {

using test::loopback;
using test::loopback_listener;

TEST(NormalizePeerAddress, CompletesOnlyAddressesWithoutPort) {
  struct Case {
    const char* configured;
    const char* dialed;
  };
  // A bare IPv6 address has several colons, so its last group must not be taken for a port; it
  // gains brackets and then the default port. An address already in brackets gains only the port.
  const Case cases[] = {
      {"192.168.1.20", "192.168.1.20:47921"},
      {"192.168.1.20:5000", "192.168.1.20:5000"},
      {"mac-mini.local", "mac-mini.local:47921"},
      {"mac-mini.local:5000", "mac-mini.local:5000"},
      {"fe80::1", "[fe80::1]:47921"},
      {"[fe80::1]:5000", "[fe80::1]:5000"},
      {"[fe80::1]", "[fe80::1]:47921"},
      {"::1", "[::1]:47921"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_peer_address(c.configured, 47921), c.dialed) << c.configured;
}

TEST(PeerAddressRule, ConvertsSocketAddressesForTheLocalNetworkRule) {
  struct Case {
    const char* address;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true},   {"100.64.0.5", true}, {"169.254.3.4", true}, {"100.128.0.1", false},
      {"8.8.8.8", false},    {"fe80::1", true},    {"::1", true},         {"fd12::7", true},
      {"2001:db8::1", false}, {"::ffff:192.168.1.20", false},
  };
  for (const Case& c : cases) {
    const auto address = core::IpAddress::parse(c.address).value();
    EXPECT_EQ(is_local_peer(address), c.local) << c.address;
  }
}

TEST(DialPeer, ConnectsToALocalListenerWithNoDelay) {
  auto listener = loopback_listener();
  // The listener was bound to port 0, so the real port is known only by asking it.
  const auto port = listener.local_address().value().port();

  auto stream = dial_peer(normalize_peer_address("127.0.0.1:" + std::to_string(port), 47921));

  ASSERT_TRUE(stream.has_value()) << stream.error().message();
  EXPECT_EQ(stream->peer_address().value(), loopback(port));
}

TEST(DialPeer, RefusesANonLocalAddressWithoutConnecting) {
  auto stream = dial_peer("8.8.8.8:47921");

  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().kind(), NetError::Kind::NonLocalPeer);
  EXPECT_EQ(stream.error().message(),
            "peer address 8.8.8.8 is not on the local network; Velnor only talks to local peers");
  EXPECT_FALSE(stream.error().is_retryable());
}

TEST(DialPeer, AppliesTheGivenAddressRule) {
  auto listener = loopback_listener();
  const auto port = listener.local_address().value().port();

  // The listener is live and the default rule accepts loopback, so only the rule passed in can
  // cause this failure.
  auto stream = dial_peer("127.0.0.1:" + std::to_string(port), [](const core::IpAddress&) { return false; });

  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().address().to_string(), "127.0.0.1");
}

TEST(DialPeer, ReportsARefusedConnectionWithItsSystemCode) {
  auto stream = dial_peer("127.0.0.1:" + std::to_string(test::closed_port()));

  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().kind(), NetError::Kind::Io);
  // The original system code must survive the conversion. Unlike a non-local address, a refused
  // connection may be tried again.
  EXPECT_EQ(stream.error().io_error().code.category(), std::system_category());
  EXPECT_TRUE(stream.error().is_retryable());
  EXPECT_TRUE(stream.error().message().starts_with("i/o error: ")) << stream.error().message();
}

TEST(DialPeer, RefusesTextWithoutAPort) {
  // dial_peer adds no default port; callers run normalize_peer_address first.
  auto stream = dial_peer("127.0.0.1");
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().kind(), NetError::Kind::Io);
}

TEST(SocketNetError, KeepsAddressInUseRecognisable) {
  auto taken = loopback_listener();
  // taken stays open during the test, so binding the same address and port again has to fail.
  auto second = TcpListener::bind(taken.local_address().value());
  ASSERT_FALSE(second.has_value());

  const NetError error = NetError(second.error());

  EXPECT_TRUE(error.is_address_in_use());
  EXPECT_EQ(error.message(), "i/o error: " + second.error().message());
  // The decision rests on the error code: matching words in the text are not enough.
  EXPECT_FALSE(NetError::io(std::make_error_code(std::errc::io_error), "address in use").is_address_in_use());
  EXPECT_FALSE(NetError::heartbeat_timeout().is_address_in_use());
}

}  // namespace
}  // namespace brindlepot::net
