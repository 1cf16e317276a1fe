#pragma once

#include <string>

#include "net/sockets/socket_address.h"

namespace brindlepot::app {

// The computer the user picked in the interface. The runtime dials it, expects exactly this
// device id there, and stores the address as network.peer_addr once that peer authenticates at it.
struct PendingRoute {
  std::string device_id;  // 16 lower-case hexadecimal characters
  net::SocketAddress address;

  bool operator==(const PendingRoute&) const = default;
};

}  // namespace brindlepot::app
