#pragma once

// The system socket headers and the few conversions every socket file needs. Only the layer's
// own .cpp files include this; the public headers stay free of <winsock2.h> and <sys/socket.h>.

#ifdef _WIN32
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#endif

#include <chrono>
#include <cstdint>
#include <cstring>
#include <expected>

#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net::detail {

#ifdef _WIN32
using NativeSocket = SOCKET;
using SockLen = int;
inline constexpr NativeSocket kInvalid = INVALID_SOCKET;
inline int last_error_code() {
  return WSAGetLastError();
}
inline NativeSocket to_os(Socket::Native handle) {
  return static_cast<NativeSocket>(handle);
}
#else
using NativeSocket = int;
using SockLen = socklen_t;
inline constexpr NativeSocket kInvalid = -1;
inline int last_error_code() {
  return errno;
}
inline NativeSocket to_os(Socket::Native handle) {
  return handle;
}
#endif

// Winsock is started once per process before the first socket; the result of that one start
// is returned to every later caller. Does nothing elsewhere.
std::expected<void, SocketError> ensure_started();

// A new socket of the address's family, not inherited by child processes. An IPv6 socket is
// IPv6-only on every system (Windows' default): a Linux dual-stack socket would report IPv4 peers
// as IPv4-mapped IPv6 addresses, which the local-network rule does not count as local.
std::expected<Socket, SocketError> open_socket(core::IpAddress::Family family, int type, int protocol);

// The native form of an address; returns its length.
SockLen to_native(const SocketAddress& address, sockaddr_storage& storage);
std::expected<SocketAddress, SocketError> from_native(const sockaddr_storage& storage, SockLen length);

std::expected<SocketAddress, SocketError> local_address(const Socket& socket);
std::expected<SocketAddress, SocketError> peer_address(const Socket& socket);

std::expected<void, SocketError> set_option(const Socket& socket, int level, int name, int value);
std::expected<void, SocketError> set_nonblocking(const Socket& socket, bool nonblocking);
// SO_RCVTIMEO or SO_SNDTIMEO from a duration (see socket_timeout_millis).
std::expected<void, SocketError> set_timeout(const Socket& socket, int name, std::chrono::nanoseconds timeout);

enum class Readiness { Read, Write };
// Waits until the socket is ready or `timeout` passes (then a timed-out error); a negative
// timeout waits without end. Interrupted waits resume with the remaining time.
std::expected<void, SocketError> wait_ready(const Socket& socket, Readiness readiness,
                                            std::chrono::milliseconds timeout);

// Takes one connection from a non-blocking listening socket, waiting until `timeout` passes (then
// a timed-out error; negative waits without end): a blocking socket, the peer's address in
// `storage` and `length`.
std::expected<Socket, SocketError> accept_connection(const Socket& listener, std::chrono::milliseconds timeout,
                                                     sockaddr_storage& storage, SockLen& length);

// A time-out expressed as the system's timed-out error.
inline SocketError timed_out() {
  return SocketError::from_os(timed_out_code());
}

}  // namespace brindlepot::net::detail
