#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/realtime/motion_task.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {
namespace {

SocketAddress at(std::string_view ip, std::uint16_t port) {
  return SocketAddress(core::IpAddress::parse(ip).value(), port);
}

TEST(MotionSource, OnlyLocalPeersAndForTheDialingSideOnlyItsTarget) {
  struct Case {
    std::string name;
    SocketAddress from;
    std::optional<SocketAddress> dial_target;
    bool allowed;
  };
  const SocketAddress target = at("192.168.1.5", 4000);
  const std::vector<Case> cases = {
      {"accept_private_v4", at("192.168.1.5", 5000), std::nullopt, true},
      {"accept_link_local_v6", at("fe80::1", 5000), std::nullopt, true},
      {"accept_public_v4", at("8.8.8.8", 5000), std::nullopt, false},
      {"accept_v4_mapped", at("::ffff:192.168.1.5", 5000), std::nullopt, false},
      {"dial_from_target", target, target, true},
      {"dial_from_other_host", at("192.168.1.6", 4000), target, false},
      {"dial_from_other_port", at("192.168.1.5", 4001), target, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(motion_source_allowed(c.from, c.dial_target ? &*c.dial_target : nullptr), c.allowed) << c.name;
  }
}

// An IPv6 motion socket takes IPv6 only, so an IPv4 socket can share its port.
TEST(MotionSource, AnIpv6SocketLeavesItsPortFreeForIpv4) {
  auto v6 = UdpSocket::bind(at("::", 0));
  ASSERT_TRUE(v6) << v6.error().message();
  const std::uint16_t port = v6->local_address()->port();
  auto v4 = UdpSocket::bind(at("0.0.0.0", port));
  EXPECT_TRUE(v4) << v4.error().message();
}

}  // namespace
}  // namespace brindlepot::net
