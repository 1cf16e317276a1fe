#include "net/sockets/socket_address.h"

#include <charconv>

#include <fmt/core.h>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

namespace {

SocketError invalid_socket_address() {
  return SocketError::own(SocketError::Kind::InvalidAddress, "invalid socket address syntax");
}

// 1 to 5 decimal digits, at most 65535; no sign, no spaces.
template <class T>
bool parse_decimal(std::string_view text, std::size_t max_digits, T& value) {
  if (text.empty() || text.size() > max_digits) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::expected<core::IpAddress, SocketError> parse_ip_address(std::string_view text) {
  const auto parsed = core::IpAddress::parse(text);
  if (!parsed) return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress, "invalid IP address syntax"));
  return *parsed;
}

std::expected<SocketAddress, SocketError> SocketAddress::parse(std::string_view text) {
  std::string_view host;
  std::string_view port_text;
  std::uint32_t scope_id = 0;
  bool bracketed = false;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return std::unexpected(invalid_socket_address());
    host = text.substr(1, close - 1);
    port_text = text.substr(close + 2);
    bracketed = true;
    if (const std::size_t percent = host.find('%'); percent != std::string_view::npos) {
      if (!parse_decimal(host.substr(percent + 1), 10, scope_id)) return std::unexpected(invalid_socket_address());
      host = host.substr(0, percent);
    }
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::unexpected(invalid_socket_address());
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  std::uint16_t port = 0;
  if (!parse_decimal(port_text, 5, port)) return std::unexpected(invalid_socket_address());
  const auto ip = parse_ip_address(host);
  // An IPv6 address needs its brackets and an IPv4 address must not have them.
  if (!ip || ip->is_v6() != bracketed) return std::unexpected(invalid_socket_address());
  return SocketAddress(*ip, port, scope_id);
}

std::string SocketAddress::to_string() const {
  if (ip_.is_v4()) return fmt::format("{}:{}", ip_.to_string(), port_);
  if (scope_id_ != 0) return fmt::format("[{}%{}]:{}", ip_.to_string(), scope_id_, port_);
  return fmt::format("[{}]:{}", ip_.to_string(), port_);
}

std::size_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage) {
  return static_cast<std::size_t>(detail::to_native(address, storage));
}

}  // namespace brindlepot::net
