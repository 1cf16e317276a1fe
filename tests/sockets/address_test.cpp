/*
 * Checks the text forms of IP and socket addresses and the conversion of time-outs to whole
 * milliseconds. Nothing here opens a socket; each test feeds values in and compares the result or
 * the error kind and message.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "core/base/ip_address.h"
#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {
namespace {

// A spelling that is accepted and the form it must be printed in.
struct Canonical {
  const char* text;
  const char* formatted;
};

// The parsing itself is core::IpAddress's (tested there); the socket layer adds its own error.
TEST(ParseIpAddress, PassesCoreParsingThroughAndRefusesWithTheSocketError) {
  const auto parsed = parse_ip_address("FE80:0:0:0:0:0:0:1");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, core::IpAddress::parse("fe80::1"));
  // A bare address takes no zone and no brackets; those belong to the socket address form tested
  // below.
  for (const char* text : {"", "256.1.1.1", "fe80::1%3", "[::1]", "localhost"}) {
    const auto refused = parse_ip_address(text);
    // The streamed text is evaluated just when the assertion fails, that is when a value is
    // present, so the dereference is valid there.
    ASSERT_FALSE(refused.has_value()) << text << " gave " << refused->to_string();
    EXPECT_EQ(refused.error().kind(), SocketError::Kind::InvalidAddress);
    EXPECT_EQ(refused.error().message(), "invalid IP address syntax");
  }
}


TEST(SocketAddressTest, ParsesAndFormats) {
  // Leading zeros in the port are accepted and dropped, 00080 becoming 80, and IPv6 is printed in
  // lower case and shortened.
  const Canonical cases[] = {
      {"192.168.1.20:47921", "192.168.1.20:47921"}, {"0.0.0.0:0", "0.0.0.0:0"},
      {"127.0.0.1:00080", "127.0.0.1:80"},          {"[fe80::1]:47921", "[fe80::1]:47921"},
      {"[FE80:0::1%3]:5000", "[fe80::1%3]:5000"},   {"[::ffff:1.2.3.4]:65535", "[::ffff:1.2.3.4]:65535"},
  };
  for (const auto& [text, formatted] : cases) {
    const auto parsed = SocketAddress::parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->to_string(), formatted) << text;
    // Printing and parsing again must give an equal address, zone and port included.
    EXPECT_EQ(SocketAddress::parse(parsed->to_string()), parsed) << text;
  }
  const auto scoped = SocketAddress::parse("[fe80::1%3]:5000");
  ASSERT_TRUE(scoped.has_value());
  EXPECT_EQ(scoped->scope_id(), 3u);
  EXPECT_EQ(scoped->port(), 5000);
  EXPECT_EQ(scoped->ip().to_string(), "fe80::1");  // the address alone never shows the zone
}

// The near misses sit just past a limit: 65536 is one above the highest port, and 4294967296 is
// 2^32, one more than 32 bits hold. An IPv6 address without brackets is refused because its last
// group can't be told from a port.
TEST(SocketAddressTest, RefusesEverythingElse) {
  const char* cases[] = {
      "192.168.1.20",
      "192.168.1.20:",
      "192.168.1.20:65536",
      "192.168.1.20:-1",
      "192.168.1.20:+80",
      "192.168.1.20: 80",
      "fe80::1:80",
      "[1.2.3.4]:80",
      "[fe80::1]",
      "[fe80::1]80",
      "[fe80::1]:",
      "[fe80::1%]:80",
      "[fe80::1%eth0]:80",
      "[fe80::1%4294967296]:80",
      "host:80",
      ":80",
      "[]:80",
  };
  for (const char* text : cases) {
    const auto parsed = SocketAddress::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text << " gave " << parsed->to_string();
    EXPECT_EQ(parsed.error().message(), "invalid socket address syntax");
  }
}

TEST(SocketAddressTest, ScopeBelongsToIpv6Only) {
  // The 7 is dropped for IPv4, so two IPv4 addresses can't differ by a scope that means nothing
  // there.
  EXPECT_EQ(SocketAddress(core::IpAddress::v4_loopback(), 80, 7).scope_id(), 0u);
  EXPECT_EQ(SocketAddress(core::IpAddress::v6_loopback(), 80, 7).scope_id(), 7u);
}

// Rounding goes up so that a tiny wait doesn't become 0, which socket options take as no time-out
// at all: 1 ns gives 1, and 1,000,001 ns gives 2. Fifty days are 4,320,000,000 ms, above the
// 32-bit maximum of 4,294,967,295, so they are capped. The largest nanosecond count also checks
// that rounding up doesn't overflow.
TEST(SocketTimeoutTest, WholeMillisecondsRoundedUpAndCapped) {
  using namespace std::chrono;
  const struct {
    nanoseconds timeout;
    std::uint32_t millis;
  } cases[] = {
      {nanoseconds(1), 1},
      {microseconds(1500), 2},
      {milliseconds(1), 1},
      {nanoseconds(1'000'001), 2},
      {milliseconds(50), 50},
      {seconds(5), 5000},
      {hours(24 * 50), std::numeric_limits<std::uint32_t>::max()},
      {nanoseconds::max(), std::numeric_limits<std::uint32_t>::max()},
  };
  for (const auto& [timeout, millis] : cases) {
    const auto converted = socket_timeout_millis(timeout);
    ASSERT_TRUE(converted.has_value()) << timeout.count();
    EXPECT_EQ(*converted, millis) << timeout.count();
  }
  // Zero and negative waits are errors instead of being rounded up to 1.
  for (const nanoseconds refused : {nanoseconds::zero(), nanoseconds(-1)}) {
    const auto converted = socket_timeout_millis(refused);
    ASSERT_FALSE(converted.has_value());
    EXPECT_EQ(converted.error().kind(), SocketError::Kind::InvalidInput);
  }
}

}  // namespace
}  // namespace brindlepot::net
