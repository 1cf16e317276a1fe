#include "net/sockets/local_network.h"

namespace brindlepot::net {

bool is_local_network_address(const core::IpAddress& address) {
  if (address.is_v4()) {
    const auto b = address.v4_octets();
    return b[0] == 10 ||                              // 10.0.0.0/8
           b[0] == 127 ||                             // 127.0.0.0/8
           (b[0] == 172 && (b[1] & 0xf0) == 16) ||    // 172.16.0.0/12
           (b[0] == 192 && b[1] == 168) ||            // 192.168.0.0/16
           (b[0] == 169 && b[1] == 254) ||            // 169.254.0.0/16
           (b[0] == 100 && (b[1] & 0xc0) == 64);      // 100.64.0.0/10
  }
  const auto& b = address.v6_octets();
  bool loopback = b[15] == 1;
  for (std::size_t i = 0; i < 15 && loopback; ++i) loopback = b[i] == 0;
  return loopback ||                                  // ::1
         (b[0] & 0xfe) == 0xfc ||                     // fc00::/7
         (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);     // fe80::/10
}

}  // namespace brindlepot::net
