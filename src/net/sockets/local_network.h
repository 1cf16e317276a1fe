#pragma once

#include "core/base/ip_address.h"

namespace brindlepot::net {

// Whether a peer's address lies on the local network: IPv4 private, loopback, link-local and
// shared (carrier-grade) ranges; IPv6 loopback, unique-local and link-local. IPv4-mapped IPv6
// addresses are not local. The settings' listen-address check is a separate rule: it also
// takes the unspecified addresses, which are never a peer's address.
bool is_local_network_address(const core::IpAddress& address);

}  // namespace brindlepot::net
