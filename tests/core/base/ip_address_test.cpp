#include "core/base/ip_address.h"

#include <gtest/gtest.h>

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
                           "1.2.3.4:80"}) {
    EXPECT_FALSE(IpAddress::parse(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace brindlepot::core
