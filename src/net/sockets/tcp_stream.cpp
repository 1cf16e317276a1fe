#include "net/sockets/tcp_stream.h"

#include <algorithm>
#include <limits>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

namespace {

#ifdef _WIN32
using IoLength = int;
constexpr int kSendFlags = 0;
#else
using IoLength = std::size_t;
// A peer that went away must surface as EPIPE, not as a SIGPIPE that ends the program.
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

IoLength clamp_length(std::size_t size) {
  return static_cast<IoLength>(std::min<std::size_t>(size, std::numeric_limits<int>::max()));
}

std::chrono::milliseconds poll_timeout(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::chrono::milliseconds::zero();
  return std::chrono::ceil<std::chrono::milliseconds>(timeout);
}

}  // namespace

std::expected<TcpStream, SocketError> TcpStream::connect(const SocketAddress& address,
                                                         std::chrono::nanoseconds timeout) {
  // A zero limit would mean "wait forever" to some callers and "give up at once" to others.
  if (auto valid = socket_timeout_millis(timeout); !valid) return std::unexpected(valid.error());
  auto socket = detail::open_socket(address.family(), SOCK_STREAM, IPPROTO_TCP);
  if (!socket) return std::unexpected(socket.error());
  // Connect without blocking, wait for the outcome with a limit, then return to blocking mode.
  if (auto done = detail::set_nonblocking(*socket, true); !done) return std::unexpected(done.error());
  sockaddr_storage storage{};
  const auto length = detail::to_native(address, storage);
  if (::connect(detail::to_os(socket->native()), reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
    const int code = detail::last_error_code();
#ifdef _WIN32
    const bool pending = code == WSAEWOULDBLOCK;
#else
    const bool pending = code == EINPROGRESS;
#endif
    if (!pending) return std::unexpected(SocketError::from_os(code));
    if (auto ready = detail::wait_ready(*socket, detail::Readiness::Write, poll_timeout(timeout)); !ready)
      return std::unexpected(ready.error());
    int failure = 0;
    detail::SockLen failure_length = sizeof failure;
    if (getsockopt(detail::to_os(socket->native()), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure),
                   &failure_length) != 0)
      return std::unexpected(SocketError::last_os_error());
    if (failure != 0) return std::unexpected(SocketError::from_os(failure));
  }
  if (auto done = detail::set_nonblocking(*socket, false); !done) return std::unexpected(done.error());
  return TcpStream(std::move(*socket));
}

std::expected<std::size_t, SocketError> TcpStream::read_some(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 0;
  while (true) {
    const auto received =
        ::recv(detail::to_os(socket_.native()), reinterpret_cast<char*>(buffer.data()), clamp_length(buffer.size()), 0);
    if (received >= 0) return static_cast<std::size_t>(received);
    const int code = detail::last_error_code();
#ifdef _WIN32
    // Winsock reports a receive on a socket shut down on this side as an error; elsewhere, and
    // for the callers, it is the end of the stream.
    if (code == WSAESHUTDOWN) return 0;
#else
    if (code == EINTR) continue;
    // The stream is blocking, so this is its receive time-out running out, which the system
    // words as "Resource temporarily unavailable": report it as the time-out it is.
    if (code == EAGAIN || code == EWOULDBLOCK) return std::unexpected(detail::timed_out());
#endif
    return std::unexpected(SocketError::from_os(code));
  }
}

std::expected<void, SocketError> TcpStream::read_exact(std::span<std::uint8_t> buffer) {
  while (!buffer.empty()) {
    const auto received = read_some(buffer);
    if (!received) return std::unexpected(received.error());
    if (*received == 0)
      return std::unexpected(SocketError::own(SocketError::Kind::UnexpectedEof, "failed to fill whole buffer"));
    buffer = buffer.subspan(*received);
  }
  return {};
}

std::expected<std::size_t, SocketError> TcpStream::write_some(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  while (true) {
    const auto sent = ::send(detail::to_os(socket_.native()), reinterpret_cast<const char*>(bytes.data()),
                             clamp_length(bytes.size()), kSendFlags);
    if (sent >= 0) return static_cast<std::size_t>(sent);
    const int code = detail::last_error_code();
#ifndef _WIN32
    if (code == EINTR) continue;
    if (code == EAGAIN || code == EWOULDBLOCK) return std::unexpected(detail::timed_out());
#endif
    return std::unexpected(SocketError::from_os(code));
  }
}

std::expected<void, SocketError> TcpStream::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto sent = write_some(bytes);
    if (!sent) return std::unexpected(sent.error());
    if (*sent == 0)
      return std::unexpected(SocketError::own(SocketError::Kind::WriteZero, "failed to write whole buffer"));
    bytes = bytes.subspan(*sent);
  }
  return {};
}

std::expected<void, SocketError> TcpStream::set_read_timeout(std::chrono::nanoseconds timeout) {
  return detail::set_timeout(socket_, SO_RCVTIMEO, timeout);
}

std::expected<void, SocketError> TcpStream::set_write_timeout(std::chrono::nanoseconds timeout) {
  return detail::set_timeout(socket_, SO_SNDTIMEO, timeout);
}

std::expected<void, SocketError> TcpStream::set_timeouts(std::chrono::nanoseconds timeout) {
  if (auto done = set_read_timeout(timeout); !done) return done;
  return set_write_timeout(timeout);
}

std::expected<void, SocketError> TcpStream::set_nodelay(bool nodelay) {
  return detail::set_option(socket_, IPPROTO_TCP, TCP_NODELAY, nodelay ? 1 : 0);
}

std::expected<void, SocketError> TcpStream::shutdown(Shutdown how) {
#ifdef _WIN32
  const int native = how == Shutdown::Read ? SD_RECEIVE : how == Shutdown::Write ? SD_SEND : SD_BOTH;
#else
  const int native = how == Shutdown::Read ? SHUT_RD : how == Shutdown::Write ? SHUT_WR : SHUT_RDWR;
#endif
  if (::shutdown(detail::to_os(socket_.native()), native) != 0) return std::unexpected(SocketError::last_os_error());
  return {};
}

std::expected<SocketAddress, SocketError> TcpStream::peer_address() const {
  return detail::peer_address(socket_);
}

std::expected<SocketAddress, SocketError> TcpStream::local_address() const {
  return detail::local_address(socket_);
}

std::expected<TcpStream, SocketError> TcpStream::try_clone() const {
  auto copy = socket_.try_clone();
  if (!copy) return std::unexpected(copy.error());
  return TcpStream(std::move(*copy));
}

}  // namespace brindlepot::net
