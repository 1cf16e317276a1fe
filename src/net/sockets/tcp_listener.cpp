#include "net/sockets/tcp_listener.h"

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

std::expected<TcpListener, SocketError> TcpListener::bind(const SocketAddress& address, int backlog) {
  auto socket = detail::open_socket(address.family(), SOCK_STREAM, IPPROTO_TCP);
  if (!socket) return std::unexpected(socket.error());
#ifndef _WIN32
  if (auto done = detail::set_option(*socket, SOL_SOCKET, SO_REUSEADDR, 1); !done) return std::unexpected(done.error());
#endif
  sockaddr_storage storage{};
  const auto length = detail::to_native(address, storage);
  if (::bind(detail::to_os(socket->native()), reinterpret_cast<const sockaddr*>(&storage), length) != 0)
    return std::unexpected(SocketError::last_os_error());
  if (::listen(detail::to_os(socket->native()), backlog) != 0) return std::unexpected(SocketError::last_os_error());
  if (auto done = detail::set_nonblocking(*socket, true); !done) return std::unexpected(done.error());
  return TcpListener(std::move(*socket));
}

std::expected<SocketAddress, SocketError> TcpListener::local_address() const {
  return detail::local_address(socket_);
}

std::expected<TcpListener::Accepted, SocketError> TcpListener::accept() {
  return accept_within(std::chrono::milliseconds(-1));
}

std::expected<TcpListener::Accepted, SocketError> TcpListener::accept_for(std::chrono::nanoseconds timeout) {
  const auto limit = timeout <= std::chrono::nanoseconds::zero()
                         ? std::chrono::milliseconds::zero()
                         : std::chrono::ceil<std::chrono::milliseconds>(timeout);
  return accept_within(limit);
}

std::expected<TcpListener::Accepted, SocketError> TcpListener::accept_within(std::chrono::milliseconds timeout) {
  sockaddr_storage storage{};
  detail::SockLen length = sizeof storage;
  auto accepted = detail::accept_connection(socket_, timeout, storage, length);
  if (!accepted) return std::unexpected(accepted.error());
  auto peer = detail::from_native(storage, length);
  if (!peer) return std::unexpected(peer.error());
  return Accepted{TcpStream(std::move(*accepted)), *peer};
}

}  // namespace brindlepot::net
