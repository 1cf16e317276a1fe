#include "net/discovery/discovered_peer.h"

#include <fmt/format.h>

namespace brindlepot::net {

std::string DiscoveredPeer::connect_address() const {
  const std::string ip = source.ip().to_string();
  if (source.ip().is_v6()) return fmt::format("[{}]:{}", ip, beacon.port);
  return fmt::format("{}:{}", ip, beacon.port);
}

}  // namespace brindlepot::net
