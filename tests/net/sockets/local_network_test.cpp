#include "net/sockets/local_network.h"

#include <gtest/gtest.h>

namespace brindlepot::net {
namespace {

TEST(LocalNetwork, EachRangeAndItsNeighbours) {
  struct Case {
    const char* address;
    bool local;
  };
  const Case cases[] = {
      {"9.255.255.255", false},   {"10.0.0.0", true},         {"10.255.255.255", true},
      {"11.0.0.0", false},        {"126.255.255.255", false}, {"127.0.0.1", true},
      {"127.255.255.255", true},  {"128.0.0.0", false},       {"172.15.255.255", false},
      {"172.16.0.0", true},       {"172.31.255.255", true},   {"172.32.0.0", false},
      {"192.167.255.255", false}, {"192.168.0.0", true},      {"192.168.255.255", true},
      {"192.169.0.0", false},     {"169.253.255.255", false}, {"169.254.0.0", true},
      {"169.254.255.255", true},  {"169.255.0.0", false},     {"100.63.255.255", false},
      {"100.64.0.0", true},       {"100.127.255.255", true},  {"100.128.0.0", false},
      {"0.0.0.0", false},         {"255.255.255.255", false}, {"8.8.8.8", false},
      {"::1", true},              {"::", false},              {"::2", false},
      {"1::1", false},            {"fbff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"fc00::", true},           {"fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
      {"fe00::", false},          {"fe7f:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"fe80::", true},           {"febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
      {"fec0::", false},          {"2001:db8::1", false},
      // Mapped IPv4 is never local, whatever it maps.
      {"::ffff:10.0.0.1", false}, {"::ffff:127.0.0.1", false}, {"::ffff:192.168.1.1", false},
  };
  for (const Case& c : cases) {
    const auto address = core::IpAddress::parse(c.address);
    ASSERT_TRUE(address.has_value()) << c.address;
    EXPECT_EQ(is_local_network_address(*address), c.local) << c.address;
  }
}

TEST(IpAddress, StandardTextForms) {
  struct Case {
    const char* input;
    const char* text;
  };
  const Case cases[] = {
      {"192.168.1.20", "192.168.1.20"},
      {"::", "::"},
      {"::1", "::1"},
      {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
      {"1:0:0:0:2:0:0:3", "1::2:0:0:3"},  // the first of two equal runs
      {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7:0"},
      {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},  // one zero group stays
      {"fe80::1", "fe80::1"},
      {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
  };
  for (const Case& c : cases) {
    const auto address = core::IpAddress::parse(c.input);
    ASSERT_TRUE(address.has_value()) << c.input;
    EXPECT_EQ(address->to_string(), c.text) << c.input;
  }
  for (const char* bad : {"", "[::1]", "10.0.0.1:80", "1.2.3", "fe80::1%eth0", "localhost", "1.2.3.256"}) {
    EXPECT_FALSE(core::IpAddress::parse(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace brindlepot::net
