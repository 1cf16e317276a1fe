#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "net/sockets/socket_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// Turns "host:port" into socket addresses in the system resolver's order. A socket address
// text ("192.168.1.20:5000", "[fe80::1]:5000") is taken as it stands without a lookup; otherwise
// the text after the last colon is the port and the rest is a host name for the resolver. A
// missing or invalid port is InvalidInput; a resolver failure is a Resolve error. A name that
// resolves to nothing gives an empty list.
std::expected<std::vector<SocketAddress>, SocketError> resolve_socket_addresses(std::string_view host_and_port);

}  // namespace brindlepot::net
