#pragma once

#include <cstdint>
#include <string>

#include "net/discovery/discovered_peer.h"

namespace brindlepot::test {

// A computer as discovery reports it: its beacon advertising `tcp_port`, heard from `ip` at the
// beacon's own UDP port, which is never the one to dial.
inline net::DiscoveredPeer found_peer(const std::string& device_id, const std::string& name, core::IpAddress ip,
                                      std::uint16_t tcp_port = 47921) {
  net::DiscoveredPeer peer;
  peer.beacon = net::Beacon::create(device_id, name, tcp_port);
  peer.source = net::SocketAddress(ip, 50111);
  return peer;
}

}  // namespace brindlepot::test
