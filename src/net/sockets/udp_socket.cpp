#include "net/sockets/udp_socket.h"

#include <algorithm>
#include <limits>

#include "net/sockets/detail/os.h"

#ifdef _WIN32
#include <mswsock.h>
#endif

namespace brindlepot::net {
namespace {

bool would_block(const SocketError& error) {
  if (error.kind() != SocketError::Kind::Os) return false;
#ifdef _WIN32
  return error.os_code() == WSAEWOULDBLOCK;
#else
  return error.os_code() == EAGAIN || error.os_code() == EWOULDBLOCK || error.os_code() == EINTR;
#endif
}

// ICMP answers to earlier sends surface as failures of later calls on an unconnected socket.
bool stale_icmp(const SocketError& error) {
  if (error.kind() != SocketError::Kind::Os) return false;
  const int code = error.os_code();
#ifdef _WIN32
  return code == WSAECONNRESET || code == WSAENETRESET;
#else
  return code == ECONNREFUSED || code == ECONNRESET || code == EHOSTUNREACH || code == ENETUNREACH;
#endif
}

}  // namespace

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

std::expected<void, SocketError> UdpSocket::set_nonblocking(bool nonblocking) {
  return detail::set_nonblocking(socket_, nonblocking);
}

std::expected<bool, SocketError> UdpSocket::wait_readable(std::chrono::nanoseconds timeout) const {
  if (timeout < std::chrono::nanoseconds::zero()) timeout = std::chrono::nanoseconds::zero();
#ifdef _WIN32
  WSAPOLLFD entry{};
  entry.fd = detail::to_os(socket_.native());
  entry.events = POLLRDNORM;
  const auto millis = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const int n = WSAPoll(&entry, 1, static_cast<INT>(std::min<long long>(millis, 60'000)));
  if (n < 0) return std::unexpected(SocketError::last_os_error());
  return n > 0;
#else
  // ppoll, not poll: the motion channel's timers need finer steps than whole milliseconds.
  pollfd entry{};
  entry.fd = socket_.native();
  entry.events = POLLIN;
  const auto capped = std::min<std::chrono::nanoseconds>(timeout, std::chrono::seconds(60));
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(capped).count());
  limit.tv_nsec = static_cast<long>((capped - std::chrono::seconds(limit.tv_sec)).count());
  const int n = ::ppoll(&entry, 1, &limit, nullptr);
  if (n < 0) {
    if (errno == EINTR) return false;
    return std::unexpected(SocketError::last_os_error());
  }
  return n > 0;
#endif
}

std::expected<std::optional<UdpSocket::Received>, SocketError> UdpSocket::try_receive_from(
    std::span<std::uint8_t> buffer) {
  for (;;) {
    auto received = receive_from(buffer);
    if (received) return std::optional<Received>(*received);
    const SocketError& error = received.error();
    if (would_block(error)) return std::optional<Received>();
    if (stale_icmp(error) || error.is_message_too_long()) continue;
    // A sender of an unsupported family is skipped like any datagram nobody can answer.
    if (error.kind() == SocketError::Kind::InvalidAddress) continue;
    return std::unexpected(error);
  }
}

std::expected<void, SocketError> UdpSocket::try_send_to(std::span<const std::uint8_t> bytes,
                                                        const SocketAddress& target) {
  auto sent = send_to(bytes, target);
  if (!sent && !would_block(sent.error()) && !stale_icmp(sent.error())) return std::unexpected(sent.error());
  return {};
}

}  // namespace brindlepot::net
