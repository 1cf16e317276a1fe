#include "net/sockets/udp_socket.h"

#include <algorithm>
#include <limits>

#include "net/sockets/detail/os.h"

#ifdef _WIN32
#include <mswsock.h>
#endif

namespace brindlepot::net {

std::expected<UdpSocket, SocketError> UdpSocket::bind(const SocketAddress& address) {
  auto socket = detail::open_socket(address.family(), SOCK_DGRAM, IPPROTO_UDP);
  if (!socket) return std::unexpected(socket.error());
#ifdef _WIN32
  // By default Winsock fails the next receive with WSAECONNRESET when an earlier send drew an
  // ICMP "port unreachable"; a receiver of broadcasts has no use for that. Best effort: older
  // systems and Wine may not know the control code.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(detail::to_os(socket->native()), SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
           nullptr);
#endif
  sockaddr_storage storage{};
  const auto length = detail::to_native(address, storage);
  if (::bind(detail::to_os(socket->native()), reinterpret_cast<const sockaddr*>(&storage), length) != 0)
    return std::unexpected(SocketError::last_os_error());
  return UdpSocket(std::move(*socket));
}

std::expected<SocketAddress, SocketError> UdpSocket::local_address() const {
  return detail::local_address(socket_);
}

std::expected<void, SocketError> UdpSocket::set_broadcast(bool enabled) {
  return detail::set_option(socket_, SOL_SOCKET, SO_BROADCAST, enabled ? 1 : 0);
}

std::expected<void, SocketError> UdpSocket::set_read_timeout(std::chrono::nanoseconds timeout) {
  return detail::set_timeout(socket_, SO_RCVTIMEO, timeout);
}

std::expected<void, SocketError> UdpSocket::set_write_timeout(std::chrono::nanoseconds timeout) {
  return detail::set_timeout(socket_, SO_SNDTIMEO, timeout);
}

std::expected<std::size_t, SocketError> UdpSocket::send_to(std::span<const std::uint8_t> bytes,
                                                           const SocketAddress& target) {
  sockaddr_storage storage{};
  const auto length = detail::to_native(target, storage);
#ifdef _WIN32
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(SocketError::from_os(WSAEMSGSIZE));
  const int size = static_cast<int>(bytes.size());
  constexpr int kFlags = 0;
#else
  const std::size_t size = bytes.size();
  constexpr int kFlags = MSG_NOSIGNAL;
#endif
  while (true) {
    const auto sent = ::sendto(detail::to_os(socket_.native()), reinterpret_cast<const char*>(bytes.data()), size,
                               kFlags, reinterpret_cast<const sockaddr*>(&storage), length);
    if (sent >= 0) return static_cast<std::size_t>(sent);
#ifndef _WIN32
    if (errno == EINTR) continue;
#endif
    return std::unexpected(SocketError::last_os_error());
  }
}

std::expected<UdpSocket::Received, SocketError> UdpSocket::receive_from(std::span<std::uint8_t> buffer) {
  while (true) {
    sockaddr_storage storage{};
    detail::SockLen length = sizeof storage;
#ifdef _WIN32
    const int capacity = static_cast<int>(std::min<std::size_t>(buffer.size(), std::numeric_limits<int>::max()));
    const int received = ::recvfrom(detail::to_os(socket_.native()), reinterpret_cast<char*>(buffer.data()), capacity,
                                    0, reinterpret_cast<sockaddr*>(&storage), &length);
    if (received == SOCKET_ERROR) return std::unexpected(SocketError::last_os_error());
    const auto size = static_cast<std::size_t>(received);
#else
    // MSG_TRUNC makes Linux return the datagram's real length, so a cut one can be told apart.
    const ssize_t received = ::recvfrom(socket_.native(), buffer.data(), buffer.size(), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&storage), &length);
    if (received < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::last_os_error());
    }
    const auto size = static_cast<std::size_t>(received);
    if (size > buffer.size()) return std::unexpected(SocketError::from_os(EMSGSIZE));
#endif
    auto source = detail::from_native(storage, length);
    if (!source) return std::unexpected(source.error());
    return Received{size, *source};
  }
}

}  // namespace brindlepot::net
