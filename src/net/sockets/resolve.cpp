#include "net/sockets/resolve.h"

#include <charconv>
#include <memory>
#include <string>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

namespace {

struct AddrInfoFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

std::expected<std::vector<SocketAddress>, SocketError> resolve_socket_addresses(std::string_view host_and_port) {
  if (auto literal = SocketAddress::parse(host_and_port)) return std::vector<SocketAddress>{*literal};

  const std::size_t colon = host_and_port.rfind(':');
  if (colon == std::string_view::npos)
    return std::unexpected(SocketError::own(SocketError::Kind::InvalidInput, "invalid socket address"));
  const std::string_view port_text = host_and_port.substr(colon + 1);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size())
    return std::unexpected(SocketError::own(SocketError::Kind::InvalidInput, "invalid port value"));
  const std::string host(host_and_port.substr(0, colon));
  if (host.empty()) return std::unexpected(SocketError::own(SocketError::Kind::InvalidInput, "invalid socket address"));

  if (auto started = detail::ensure_started(); !started) return std::unexpected(started.error());
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  if (const int code = getaddrinfo(host.c_str(), nullptr, &hints, &raw); code != 0)
    return std::unexpected(SocketError::from_resolver(code));
  const std::unique_ptr<addrinfo, AddrInfoFree> list(raw);

  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage storage{};
    std::memcpy(&storage, entry->ai_addr, entry->ai_addrlen);
    // Families other than IPv4 and IPv6 cannot be dialled; they are left out.
    if (auto address = detail::from_native(storage, static_cast<detail::SockLen>(entry->ai_addrlen)))
      addresses.push_back(address->with_port(port));
  }
  return addresses;
}

}  // namespace brindlepot::net
