#include "net/sockets/tcp_listener.h"

#include <algorithm>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

namespace {

// One accept on the non-blocking listener: a blocking socket, or a closed one when there was
// nothing to take after all (the connection was reset after it was reported).
std::expected<Socket, SocketError> take_connection(const Socket& listener, sockaddr_storage& storage,
                                                   detail::SockLen& length) {
#ifdef _WIN32
  const SOCKET handle = ::accept(detail::to_os(listener.native()), reinterpret_cast<sockaddr*>(&storage), &length);
  if (handle == INVALID_SOCKET) {
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK || code == WSAECONNRESET || code == WSAEINTR) return Socket();
    return std::unexpected(SocketError::from_os(code));
  }
  Socket accepted(static_cast<Socket::Native>(handle));
  // Winsock hands the listener's non-blocking mode on to the accepted socket.
  if (auto done = detail::set_nonblocking(accepted, false); !done) return std::unexpected(done.error());
  return accepted;
#else
  const int handle = ::accept4(listener.native(), reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC);
  if (handle < 0) {
    const int code = errno;
    if (code == EAGAIN || code == EWOULDBLOCK || code == ECONNABORTED || code == EINTR || code == EPROTO)
      return Socket();
    return std::unexpected(SocketError::from_os(code));
  }
  return Socket(handle);
#endif
}

}  // namespace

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
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout < std::chrono::milliseconds::zero();
  const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
  while (true) {
    const auto wait = forever ? std::chrono::milliseconds(-1)
                              : std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                                         std::chrono::milliseconds::zero());
    if (auto ready = detail::wait_ready(socket_, detail::Readiness::Read, wait); !ready)
      return std::unexpected(ready.error());
    sockaddr_storage storage{};
    detail::SockLen length = sizeof storage;
    auto accepted = take_connection(socket_, storage, length);
    if (!accepted) return std::unexpected(accepted.error());
    if (accepted->is_open()) {
      auto peer = detail::from_native(storage, length);
      if (!peer) return std::unexpected(peer.error());
      return Accepted{TcpStream(std::move(*accepted)), *peer};
    }
    if (!forever && Clock::now() >= deadline) return std::unexpected(detail::timed_out());
  }
}

}  // namespace brindlepot::net
