#include "net/link/peer_address.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "net/sockets/local_network.h"
#include "net/sockets/resolve.h"

namespace brindlepot::net {

bool is_local_peer(const core::IpAddress& address) {
  return is_local_network_address(address);
}

std::string normalize_peer_address(std::string_view peer_address, std::uint16_t default_port) {
  const std::string port = std::to_string(default_port);
  std::string text(peer_address);
  if (peer_address.starts_with('[')) {
    if (peer_address.find("]:") != std::string_view::npos) return text;
    return text + ":" + port;
  }
  const auto colons = std::count(peer_address.begin(), peer_address.end(), ':');
  if (colons == 1) return text;
  if (colons == 0) return text + ":" + port;
  return "[" + text + "]:" + port;
}

std::expected<TcpStream, NetError> dial_peer(std::string_view address_text, const PeerAddressRule& rule,
                                             std::chrono::nanoseconds connect_timeout) {
  auto addresses = resolve_socket_addresses(address_text);
  if (!addresses) return std::unexpected(NetError(addresses.error()));
  std::optional<NetError> last_error;
  for (const SocketAddress& address : *addresses) {
    if (!rule(address.ip())) return std::unexpected(NetError::non_local_peer(address.ip()));
    auto stream = TcpStream::connect(address, connect_timeout);
    if (!stream) {
      last_error = NetError(stream.error());
      continue;
    }
    (void)stream->set_nodelay(true);
    return std::move(*stream);
  }
  if (last_error) return std::unexpected(std::move(*last_error));
  return std::unexpected(NetError::io(std::make_error_code(std::errc::address_not_available), "no addresses resolved"));
}

}  // namespace brindlepot::net
