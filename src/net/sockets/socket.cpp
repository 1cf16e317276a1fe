#include "net/sockets/socket.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.release();
  }
  return *this;
}

Socket::Native Socket::release() {
  const Native handle = handle_;
  handle_ = kInvalidNative;
  return handle;
}

void Socket::close() {
  if (!is_open()) return;
#ifdef _WIN32
  closesocket(detail::to_os(release()));
#else
  // Linux releases the descriptor even when close reports EINTR; retrying could close another
  // thread's new descriptor.
  ::close(release());
#endif
}

std::expected<Socket, SocketError> Socket::try_clone() const {
#ifdef _WIN32
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(detail::to_os(handle_), GetCurrentProcessId(), &info) != 0)
    return std::unexpected(SocketError::last_os_error());
  SOCKET copy = WSASocketW(info.iAddressFamily, info.iSocketType, info.iProtocol, &info, 0,
                           WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (copy == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    copy = WSASocketW(info.iAddressFamily, info.iSocketType, info.iProtocol, &info, 0, WSA_FLAG_OVERLAPPED);
    if (copy != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(copy), HANDLE_FLAG_INHERIT, 0);
  }
  if (copy == INVALID_SOCKET) return std::unexpected(SocketError::last_os_error());
  return Socket(static_cast<Native>(copy));
#else
  const int copy = fcntl(handle_, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return std::unexpected(SocketError::last_os_error());
  return Socket(copy);
#endif
}

std::expected<std::uint32_t, SocketError> socket_timeout_millis(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero())
    return std::unexpected(SocketError::own(SocketError::Kind::InvalidInput, "cannot set a 0 duration timeout"));
  const auto nanos = static_cast<std::uint64_t>(timeout.count());
  const std::uint64_t millis = nanos / 1'000'000 + (nanos % 1'000'000 != 0 ? 1 : 0);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(millis, std::numeric_limits<std::uint32_t>::max()));
}

namespace detail {

std::expected<void, SocketError> ensure_started() {
#ifdef _WIN32
  // Started once and never cleaned up: sockets may live until the process ends, and WSACleanup
  // under a socket another thread still uses would break it.
  static const int result = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (result != 0) return std::unexpected(SocketError::from_os(result));
#endif
  return {};
}

std::expected<Socket, SocketError> open_socket(core::IpAddress::Family family, int type, int protocol) {
  if (auto started = ensure_started(); !started) return std::unexpected(started.error());
  const int domain = family == core::IpAddress::Family::V4 ? AF_INET : AF_INET6;
#ifdef _WIN32
  SOCKET handle = WSASocketW(domain, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // Systems before Windows 7 SP1 do not know the no-inherit flag.
  if (handle == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    handle = WSASocketW(domain, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (handle != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
  }
  if (handle == INVALID_SOCKET) return std::unexpected(SocketError::last_os_error());
  Socket socket(static_cast<Socket::Native>(handle));
#else
  const int handle = ::socket(domain, type | SOCK_CLOEXEC, protocol);
  if (handle < 0) return std::unexpected(SocketError::last_os_error());
  Socket socket(handle);
#endif
  if (family == core::IpAddress::Family::V6) {
    if (auto done = set_option(socket, IPPROTO_IPV6, IPV6_V6ONLY, 1); !done) return std::unexpected(done.error());
  }
  return socket;
}

SockLen to_native(const SocketAddress& address, sockaddr_storage& storage) {
  storage = {};
  if (address.ip().is_v4()) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(address.port());
    const auto octets = address.ip().v4_octets();
    std::memcpy(&v4.sin_addr, octets.data(), octets.size());
    return sizeof(sockaddr_in);
  }
  auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(address.port());
  v6.sin6_scope_id = address.scope_id();
  const auto& octets = address.ip().v6_octets();
  std::memcpy(&v6.sin6_addr, octets.data(), octets.size());
  return sizeof(sockaddr_in6);
}

std::expected<SocketAddress, SocketError> from_native(const sockaddr_storage& storage, SockLen length) {
  if (storage.ss_family == AF_INET && length >= static_cast<SockLen>(sizeof(sockaddr_in))) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(storage);
    std::array<std::uint8_t, 4> octets{};
    std::memcpy(octets.data(), &v4.sin_addr, octets.size());
    return SocketAddress(core::IpAddress::v4(octets), ntohs(v4.sin_port));
  }
  if (storage.ss_family == AF_INET6 && length >= static_cast<SockLen>(sizeof(sockaddr_in6))) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(storage);
    std::array<std::uint8_t, 16> octets{};
    std::memcpy(octets.data(), &v6.sin6_addr, octets.size());
    return SocketAddress(core::IpAddress::v6(octets), ntohs(v6.sin6_port), v6.sin6_scope_id);
  }
  return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress, "address of an unsupported family"));
}

std::expected<SocketAddress, SocketError> local_address(const Socket& socket) {
  sockaddr_storage storage{};
  SockLen length = sizeof storage;
  if (getsockname(to_os(socket.native()), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    return std::unexpected(SocketError::last_os_error());
  return from_native(storage, length);
}

std::expected<SocketAddress, SocketError> peer_address(const Socket& socket) {
  sockaddr_storage storage{};
  SockLen length = sizeof storage;
  if (getpeername(to_os(socket.native()), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    return std::unexpected(SocketError::last_os_error());
  return from_native(storage, length);
}

std::expected<void, SocketError> set_option(const Socket& socket, int level, int name, int value) {
#ifdef _WIN32
  const auto* data = reinterpret_cast<const char*>(&value);
#else
  const auto* data = &value;
#endif
  if (setsockopt(to_os(socket.native()), level, name, data, sizeof value) != 0)
    return std::unexpected(SocketError::last_os_error());
  return {};
}

std::expected<void, SocketError> set_nonblocking(const Socket& socket, bool nonblocking) {
#ifdef _WIN32
  u_long mode = nonblocking ? 1 : 0;
  if (ioctlsocket(to_os(socket.native()), FIONBIO, &mode) != 0) return std::unexpected(SocketError::last_os_error());
#else
  const int flags = fcntl(socket.native(), F_GETFL);
  if (flags < 0) return std::unexpected(SocketError::last_os_error());
  const int wanted = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (wanted != flags && fcntl(socket.native(), F_SETFL, wanted) != 0)
    return std::unexpected(SocketError::last_os_error());
#endif
  return {};
}

std::expected<void, SocketError> set_timeout(const Socket& socket, int name, std::chrono::nanoseconds timeout) {
  const auto millis = socket_timeout_millis(timeout);
  if (!millis) return std::unexpected(millis.error());
#ifdef _WIN32
  const DWORD value = *millis;
  const auto* data = reinterpret_cast<const char*>(&value);
#else
  timeval value{};
  value.tv_sec = static_cast<time_t>(*millis / 1000);
  value.tv_usec = static_cast<suseconds_t>(*millis % 1000 * 1000);
  const auto* data = &value;
#endif
  if (setsockopt(to_os(socket.native()), SOL_SOCKET, name, data, sizeof value) != 0)
    return std::unexpected(SocketError::last_os_error());
  return {};
}

std::expected<void, SocketError> wait_ready(const Socket& socket, Readiness readiness,
                                            std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout < std::chrono::milliseconds::zero();
  const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
  while (true) {
    long long wait_ms = -1;
    if (!forever) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait_ms = std::max<long long>(left.count(), 0);
    }
#ifdef _WIN32
    // select works with any socket value on Windows and, unlike WSAPoll on older systems,
    // reports a failed connect (in the exception set).
    fd_set primary;
    fd_set failed;
    FD_ZERO(&primary);
    FD_ZERO(&failed);
    FD_SET(to_os(socket.native()), &primary);
    FD_SET(to_os(socket.native()), &failed);
    timeval limit{};
    limit.tv_sec = static_cast<long>(wait_ms / 1000);
    limit.tv_usec = static_cast<long>(wait_ms % 1000 * 1000);
    const int ready = readiness == Readiness::Read ? select(0, &primary, nullptr, &failed, forever ? nullptr : &limit)
                                                   : select(0, nullptr, &primary, &failed, forever ? nullptr : &limit);
    if (ready == SOCKET_ERROR) return std::unexpected(SocketError::last_os_error());
#else
    pollfd entry{};
    entry.fd = socket.native();
    entry.events = readiness == Readiness::Read ? POLLIN : POLLOUT;
    const int ready =
        ::poll(&entry, 1, static_cast<int>(std::min<long long>(wait_ms, std::numeric_limits<int>::max())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::last_os_error());
    }
#endif
    if (ready > 0) return {};
    if (!forever && Clock::now() >= deadline) return std::unexpected(timed_out());
  }
}

namespace {

// One accept on the non-blocking listener: a blocking socket, or a closed one when there was
// nothing to take after all (the connection was reset after it was reported).
std::expected<Socket, SocketError> take_connection(const Socket& listener, sockaddr_storage& storage,
                                                   SockLen& length) {
#ifdef _WIN32
  const SOCKET handle = ::accept(to_os(listener.native()), reinterpret_cast<sockaddr*>(&storage), &length);
  if (handle == INVALID_SOCKET) {
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK || code == WSAECONNRESET || code == WSAEINTR) return Socket();
    return std::unexpected(SocketError::from_os(code));
  }
  Socket accepted(static_cast<Socket::Native>(handle));
  // Winsock hands the listener's non-blocking mode on to the accepted socket.
  if (auto done = set_nonblocking(accepted, false); !done) return std::unexpected(done.error());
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

std::expected<Socket, SocketError> accept_connection(const Socket& listener, std::chrono::milliseconds timeout,
                                                     sockaddr_storage& storage, SockLen& length) {
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout < std::chrono::milliseconds::zero();
  const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
  while (true) {
    const auto wait = forever ? std::chrono::milliseconds(-1)
                              : std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                                         std::chrono::milliseconds::zero());
    if (auto ready = wait_ready(listener, Readiness::Read, wait); !ready) return std::unexpected(ready.error());
    length = sizeof storage;
    auto accepted = take_connection(listener, storage, length);
    if (!accepted) return std::unexpected(accepted.error());
    if (accepted->is_open()) return std::move(*accepted);
    if (!forever && Clock::now() >= deadline) return std::unexpected(timed_out());
  }
}

}  // namespace detail

}  // namespace brindlepot::net
