#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "core/base/ip_address.h"
#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {
namespace {

struct Canonical {
  const char* text;
  const char* formatted;
};

TEST(IpAddressTest, ParsesAndFormatsStandardNotation) {
  const Canonical cases[] = {
      {"0.0.0.0", "0.0.0.0"},
      {"192.168.1.20", "192.168.1.20"},
      {"255.255.255.255", "255.255.255.255"},
      {"::", "::"},
      {"::1", "::1"},
      {"fe80::1", "fe80::1"},
      {"FE80:0:0:0:0:0:0:1", "fe80::1"},
      {"2001:0db8:0000:0000:0000:ff00:0042:8329", "2001:db8::ff00:42:8329"},
      // The first of two equally long zero runs is shortened.
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
      // The longer run wins over an earlier shorter one.
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
      // A single zero group stays as it is.
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
      {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
      {"::ffff:192.168.1.20", "::ffff:192.168.1.20"},
      {"::ffff:c0a8:114", "::ffff:192.168.1.20"},
      {"64:ff9b::1.2.3.4", "64:ff9b::102:304"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
  };
  for (const auto& [text, formatted] : cases) {
    const auto parsed = parse_ip_address(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->to_string(), formatted) << text;
    EXPECT_EQ(parse_ip_address(parsed->to_string()), parsed) << text;
  }
}

TEST(IpAddressTest, RefusesEverythingElse) {
  const char* cases[] = {
      "",
      "1.2.3",
      "1.2.3.4.5",
      "256.1.1.1",
      "01.2.3.4",
      "1.2.3.04",
      "1.2.3.4 ",
      " 1.2.3.4",
      "1..2.3",
      "1.2.3.-4",
      "+1.2.3.4",
      "1.2.3.4.",
      "1234.1.1.1",
      ":::",
      "1::2::3",
      "12345::",
      "1:2:3:4:5:6:7:8:9",
      "1:2:3:4:5:6:7",
      "1:2:3:4:5:6:7:8::",
      "::1.2.3",
      "1.2.3.4::",
      "::1.2.3.4:5",
      "fe80::1%3",
      "[::1]",
      "g::1",
      ":1::",
      "1::2:",
      "localhost",
      "1:2:3:4:5:6:7:1.2.3.4",
  };
  for (const char* text : cases) {
    const auto parsed = parse_ip_address(text);
    ASSERT_FALSE(parsed.has_value()) << text << " gave " << parsed->to_string();
    EXPECT_EQ(parsed.error().kind(), SocketError::Kind::InvalidAddress);
    EXPECT_EQ(parsed.error().message(), "invalid IP address syntax");
  }
}

TEST(IpAddressTest, ExposesFamilyBytesAndLoopback) {
  const auto v4 = core::IpAddress::v4(192, 168, 1, 20);
  EXPECT_TRUE(v4.is_v4());
  EXPECT_EQ(v4.v4_octets(), (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
  EXPECT_EQ(core::IpAddress::v4_unspecified().loopback_of_family(), core::IpAddress::v4_loopback());
  EXPECT_EQ(core::IpAddress::v6_unspecified().loopback_of_family(), core::IpAddress::v6_loopback());
  EXPECT_TRUE(core::IpAddress::v6_unspecified().is_unspecified());
  EXPECT_TRUE(core::IpAddress::v4(127, 9, 9, 9).is_loopback());
  // An IPv4-mapped address is an IPv6 address, neither IPv4 nor loopback.
  const auto mapped = parse_ip_address("::ffff:127.0.0.1");
  ASSERT_TRUE(mapped.has_value());
  EXPECT_TRUE(mapped->is_v6());
  EXPECT_FALSE(mapped->is_loopback());
  EXPECT_NE(*mapped, core::IpAddress::v4_loopback());
  EXPECT_EQ(mapped->v6_octets()[10], 0xff);
}

TEST(SocketAddressTest, ParsesAndFormats) {
  const Canonical cases[] = {
      {"192.168.1.20:47921", "192.168.1.20:47921"}, {"0.0.0.0:0", "0.0.0.0:0"},
      {"127.0.0.1:00080", "127.0.0.1:80"},          {"[fe80::1]:47921", "[fe80::1]:47921"},
      {"[FE80:0::1%3]:5000", "[fe80::1%3]:5000"},   {"[::ffff:1.2.3.4]:65535", "[::ffff:1.2.3.4]:65535"},
  };
  for (const auto& [text, formatted] : cases) {
    const auto parsed = SocketAddress::parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->to_string(), formatted) << text;
    EXPECT_EQ(SocketAddress::parse(parsed->to_string()), parsed) << text;
  }
  const auto scoped = SocketAddress::parse("[fe80::1%3]:5000");
  ASSERT_TRUE(scoped.has_value());
  EXPECT_EQ(scoped->scope_id(), 3u);
  EXPECT_EQ(scoped->port(), 5000);
  EXPECT_EQ(scoped->ip().to_string(), "fe80::1");  // the address alone never shows the zone
}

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
  EXPECT_EQ(SocketAddress(core::IpAddress::v4_loopback(), 80, 7).scope_id(), 0u);
  EXPECT_EQ(SocketAddress(core::IpAddress::v6_loopback(), 80, 7).scope_id(), 7u);
}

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
  for (const nanoseconds refused : {nanoseconds::zero(), nanoseconds(-1)}) {
    const auto converted = socket_timeout_millis(refused);
    ASSERT_FALSE(converted.has_value());
    EXPECT_EQ(converted.error().kind(), SocketError::Kind::InvalidInput);
  }
}

}  // namespace
}  // namespace brindlepot::net
