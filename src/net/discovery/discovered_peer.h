#pragma once

#include <string>

#include "net/discovery/beacon.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// One scan result: a beacon and the address it came from, as the receive call reported it.
struct DiscoveredPeer {
  Beacon beacon;
  SocketAddress source;

  // Where to dial the peer: the sender's IP address with the TCP port its beacon advertises
  // (never the UDP source port), without a zone.
  SocketAddress dial_address() const { return SocketAddress(source.ip(), beacon.port); }
  // The dialling text: "192.168.1.20:47921", "[fe80::1]:47921".
  std::string connect_address() const;

  friend bool operator==(const DiscoveredPeer&, const DiscoveredPeer&) = default;
};

}  // namespace brindlepot::net
