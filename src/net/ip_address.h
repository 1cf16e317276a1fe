#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sockaddr;

namespace brindlepot::net {
// Two IpAddress classes live in brindlepot::net (this one and the socket layer's); the inline
// namespaces give them distinct linker names, and a file that needs both names them
// net::peer_rule::IpAddress and net::sockets::IpAddress.
inline namespace peer_rule {

// An IPv4 or IPv6 address without port or zone, as the link's address checks and error texts use it.
class IpAddress {
 public:
  static IpAddress v4(const std::array<std::uint8_t, 4>& octets);
  static IpAddress v6(const std::array<std::uint8_t, 16>& octets);
  // Dotted-quad IPv4 or textual IPv6, nothing else (no port, brackets or zone).
  static std::optional<IpAddress> parse(std::string_view text);
  // The address of an AF_INET or AF_INET6 socket address; none for other families.
  static std::optional<IpAddress> from_sockaddr(const sockaddr* address);

  bool is_v4() const { return !v6_; }
  bool is_v6() const { return v6_; }
  // 4 bytes for IPv4, 16 for IPv6, in network order.
  std::span<const std::uint8_t> bytes() const;

  // Dotted quad, or the compressed lower-case IPv6 form (RFC 5952) with a dotted tail for
  // IPv4-mapped addresses; never brackets.
  std::string to_string() const;

  friend bool operator==(const IpAddress&, const IpAddress&) = default;

 private:
  IpAddress() = default;
  bool v6_ = false;
  std::array<std::uint8_t, 16> octets_{};
};

}  // namespace peer_rule
}  // namespace brindlepot::net
