#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "net/net_error.h"
#include "core/base/ip_address.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// The local-network rule the link applies to peers (is_local_network_address).
bool is_local_peer(const core::IpAddress& address);

// Decides whether a peer address may be talked to. The link uses is_local_peer; tests on the
// loopback interface pass a stricter rule to see refusals.
using PeerAddressRule = std::function<bool(const core::IpAddress&)>;

inline constexpr std::chrono::seconds kDialConnectTimeout{3};

// The text to resolve for a configured peer address: used unchanged when it names a port,
// otherwise completed with ":`default_port`" (a bare IPv6 address is put in brackets first).
std::string normalize_peer_address(std::string_view peer_address, std::uint16_t default_port);

// Resolves `address_text` and connects to the first address that takes the connection, each
// within `connect_timeout`, in the resolver's order. An address outside the local network ends
// the dial at once with NonLocalPeer, even when a later one would be local. The stream comes
// back with TCP_NODELAY set (when the system allows it).
std::expected<TcpStream, NetError> dial_peer(std::string_view address_text, const PeerAddressRule& rule = is_local_peer,
                                             std::chrono::nanoseconds connect_timeout = kDialConnectTimeout);

}  // namespace brindlepot::net
