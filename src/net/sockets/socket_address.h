#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/base/ip_address.h"
#include "net/sockets/socket_error.h"

struct sockaddr_storage;

namespace brindlepot::net {

// An IP address text read by the socket layer, failing with the layer's own error.
std::expected<core::IpAddress, SocketError> parse_ip_address(std::string_view text);

// An IP address with a port. An IPv6 address may carry the numeric scope (interface index) that
// a link-local peer needs; it is shown as "%N" inside the brackets and is 0 for IPv4.
class SocketAddress {
 public:
  constexpr SocketAddress() = default;
  constexpr SocketAddress(core::IpAddress ip, std::uint16_t port, std::uint32_t scope_id = 0)
      : ip_(ip), port_(port), scope_id_(ip.is_v6() ? scope_id : 0) {}

  // "a.b.c.d:port", "[v6]:port" or "[v6%scope]:port", scope in decimal. Host names are not
  // socket addresses (see resolve_socket_addresses).
  static std::expected<SocketAddress, SocketError> parse(std::string_view text);

  constexpr const core::IpAddress& ip() const { return ip_; }
  constexpr std::uint16_t port() const { return port_; }
  constexpr std::uint32_t scope_id() const { return scope_id_; }
  constexpr core::IpAddress::Family family() const { return ip_.family(); }

  constexpr SocketAddress with_port(std::uint16_t port) const { return SocketAddress(ip_, port, scope_id_); }

  std::string to_string() const;

  friend constexpr auto operator<=>(const SocketAddress&, const SocketAddress&) = default;

 private:
  core::IpAddress ip_;
  std::uint16_t port_ = 0;
  std::uint32_t scope_id_ = 0;
};

// The system's form of `address`, for C libraries that take one (the QUIC library's paths);
// returns its length.
std::size_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage);

}  // namespace brindlepot::net
