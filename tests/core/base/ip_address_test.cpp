#include "core/base/ip_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace brindlepot::core {
namespace {

TEST(IpAddress, StandardNotationReadsAndWritesBack) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"0.0.0.0", "0.0.0.0"},
      {"192.168.1.20", "192.168.1.20"},
      {"255.255.255.255", "255.255.255.255"},
      {"::", "::"},
      {"::1", "::1"},
      {"fe80::1", "fe80::1"},
      {"FE80:0:0:0:0:0:0:1", "fe80::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // the first of two equal runs
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // a single zero group stays
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
      {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
      {"::10.0.0.1", "::a00:1"},
      {"0:0:0:0:0:ffff:0a00:0001", "::ffff:10.0.0.1"},
      {"0001:0db8::", "1:db8::"},
      {"2001:0db8:0000:0000:0000:ff00:0042:8329", "2001:db8::ff00:42:8329"},
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
      {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
      {"::ffff:192.168.1.20", "::ffff:192.168.1.20"},
      {"::ffff:c0a8:114", "::ffff:192.168.1.20"},
      {"64:ff9b::1.2.3.4", "64:ff9b::102:304"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
  };
  for (const Case& c : cases) {
    const auto address = IpAddress::parse(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(address->to_string(), c.written) << c.text;
    EXPECT_EQ(IpAddress::parse(address->to_string()), address) << c.text;
  }
}

TEST(IpAddress, FamiliesAndBytes) {
  EXPECT_EQ(IpAddress::parse("10.1.2.3"), IpAddress::v4(10, 1, 2, 3));
  EXPECT_TRUE(IpAddress::parse("10.1.2.3")->is_v4());
  const auto v6 = IpAddress::parse("::ffff:10.1.2.3");
  ASSERT_TRUE(v6);
  EXPECT_FALSE(v6->is_v4()) << "a mapped address stays IPv6";
  EXPECT_EQ(v6->bytes()[10], 0xff);
  EXPECT_EQ(v6->bytes()[15], 3);
}

TEST(IpAddress, RefusesAnythingElse) {
  for (const char* text : {"",
                           "1.2.3",
                           "1.2.3.4.5",
                           "256.0.0.1",
                           "01.2.3.4",
                           "1.2.3.04",
                           "1..2.3",
                           " 1.2.3.4",
                           "1.2.3.4 ",
                           "1.2.3.-4",
                           "localhost",
                           ":",
                           ":::",
                           "1::2::3",
                           ":1",
                           "1:",
                           "12345::",
                           "1:2:3:4:5:6:7:8:9",
                           "1:2:3:4:5:6:7:8::",
                           "::1.2.3",
                           "1.2.3.4::",
                           "[::1]",
                           "fe80::1%3",
                           "g::1",
                           "1:2:3:4:5:6:7:1.2.3.4",
                           "256.1.1.1",
                           "+1.2.3.4",
                           "1.2.3.4.",
                           "1234.1.1.1",
                           "1:2:3:4:5:6:7",
                           "::1.2.3.4:5",
                           ":1::",
                           "1::2:",
                           "1.2.3.4:80"}) {
    EXPECT_FALSE(IpAddress::parse(text)) << '"' << text << '"';
  }
}

TEST(IpAddress, FamilyBytesAndLoopback) {
  const auto v4 = IpAddress::v4(192, 168, 1, 20);
  EXPECT_TRUE(v4.is_v4());
  EXPECT_EQ(v4.v4_octets(), (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
  EXPECT_EQ(IpAddress::v4_unspecified().loopback_of_family(), IpAddress::v4_loopback());
  EXPECT_EQ(IpAddress::v6_unspecified().loopback_of_family(), IpAddress::v6_loopback());
  EXPECT_TRUE(IpAddress::v6_unspecified().is_unspecified());
  EXPECT_TRUE(IpAddress::v4(127, 9, 9, 9).is_loopback());
  // An IPv4-mapped address is an IPv6 address, neither IPv4 nor loopback.
  const auto mapped = IpAddress::parse("::ffff:127.0.0.1");
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->is_v6());
  EXPECT_FALSE(mapped->is_loopback());
  EXPECT_NE(*mapped, IpAddress::v4_loopback());
  EXPECT_EQ(mapped->v6_octets()[10], 0xff);
}

}  // namespace
}  // namespace brindlepot::core
