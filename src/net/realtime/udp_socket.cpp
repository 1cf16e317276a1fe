/*
 * Wraps native socket addresses and a non-blocking UDP socket behind one interface for Windows and
 * POSIX systems. UdpAddress holds a sockaddr as raw bytes with its length, and DatagramSocket
 * passes those bytes straight to the system calls. A socket starts in bind; a reader then sleeps
 * in wait_readable and calls receive until it gives an empty result. Conditions that are normal
 * for datagrams, such as a full send buffer or a late ICMP error, are absorbed here, so an error
 * that reaches the caller is about the socket or the call itself.
 */
#include "net/realtime/udp_socket.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace brindlepot::net {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr NativeSocket kNativeInvalid = INVALID_SOCKET;

// Read this straight after the failing call, since a later system call may replace the stored
// code.
std::error_code last_error() { return {WSAGetLastError(), std::system_category()}; }
bool would_block(const std::error_code& code) { return code.value() == WSAEWOULDBLOCK; }
// ICMP errors for earlier sends surface on later receives of an unconnected socket.
bool stale_icmp(const std::error_code& code) { return code.value() == WSAECONNRESET || code.value() == WSAENETRESET; }

// The first caller starts Winsock, which must happen before a socket is created; threads that
// arrive meanwhile wait in call_once until start-up has finished.
void ensure_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}
#else
using NativeSocket = int;
constexpr NativeSocket kNativeInvalid = -1;

std::error_code last_error() { return {errno, std::system_category()}; }
// An interrupted call counts as having nothing to do: the datagram stays queued, and the caller
// finds it on its next round.
bool would_block(const std::error_code& code) {
  return code.value() == EAGAIN || code.value() == EWOULDBLOCK || code.value() == EINTR;
}
bool stale_icmp(const std::error_code& code) {
  return code.value() == ECONNREFUSED || code.value() == ECONNRESET || code.value() == EHOSTUNREACH ||
         code.value() == ENETUNREACH;
}
// Empty, so that bind can call it on every platform.
void ensure_winsock() {}
#endif

NativeSocket native(std::intptr_t handle) { return static_cast<NativeSocket>(handle); }

}  // namespace

// Fields are filled in a real sockaddr and then copied as bytes. The port needs htons, so 8080
// (0x1f90) is stored as 1f 90; the octets are already in network order and are copied unchanged.
// An IPv6 scope stays 0 here.
UdpAddress UdpAddress::from_ip(const core::IpAddress& ip, std::uint16_t port) {
  UdpAddress out;
  if (ip.is_v4()) {
    const auto octets = ip.v4_octets();
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    std::memcpy(&sin.sin_addr, octets.data(), 4);
    std::memcpy(out.storage_.data(), &sin, sizeof sin);
    out.length_ = sizeof sin;
  } else {
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(port);
    std::memcpy(&sin6.sin6_addr, ip.v6_octets().data(), 16);
    std::memcpy(out.storage_.data(), &sin6, sizeof sin6);
    out.length_ = sizeof sin6;
  }
  return out;
}

// Adds what from_ip cannot know, the IPv6 scope, by rewriting the stored sockaddr. IPv4 has no
// such field and is left as it is.
UdpAddress UdpAddress::from_socket_address(const SocketAddress& address) {
  UdpAddress out = from_ip(address.ip(), address.port());
  if (address.ip().is_v6()) {
    sockaddr_in6 sin6;
    std::memcpy(&sin6, out.storage_.data(), sizeof sin6);
    sin6.sin6_scope_id = address.scope_id();
    std::memcpy(out.storage_.data(), &sin6, sizeof sin6);
  }
  return out;
}

// The family is read before the length is compared, so a non-null pointer must reach at least that
// field. Callers here pass a zeroed sockaddr_storage, whose family matches neither case if the
// system wrote no address.
std::optional<UdpAddress> UdpAddress::from_sockaddr(const sockaddr* address, std::size_t length) {
  if (address == nullptr) return std::nullopt;
  const std::size_t needed = address->sa_family == AF_INET    ? sizeof(sockaddr_in)
                             : address->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                              : 0;
  if (needed == 0 || length < needed) return std::nullopt;
  UdpAddress out;
  // Stores the size the family needs, not the size given: an IPv4 address reported with 128 bytes
  // is kept as 16.
  std::memcpy(out.storage_.data(), address, needed);
  out.length_ = needed;
  return out;
}

// The family must match the peer's, because bind makes IPv6 sockets IPv6-only and such a socket
// cannot reach an IPv4 peer.
UdpAddress UdpAddress::unspecified_like(const core::IpAddress& ip, std::uint16_t port) {
  return ip.is_v4() ? from_ip(core::IpAddress::v4({0, 0, 0, 0}), port) : from_ip(core::IpAddress::v6({}), port);
}

const sockaddr* UdpAddress::raw() const { return reinterpret_cast<const sockaddr*>(storage_.data()); }
sockaddr* UdpAddress::raw() { return reinterpret_cast<sockaddr*>(storage_.data()); }

core::IpAddress UdpAddress::ip() const {
  if (length_ == 0) return core::IpAddress::v4_unspecified();
  if (raw()->sa_family == AF_INET) {
    sockaddr_in sin;
    std::memcpy(&sin, storage_.data(), sizeof sin);
    std::array<std::uint8_t, 4> octets{};
    std::memcpy(octets.data(), &sin.sin_addr, 4);
    return core::IpAddress::v4(octets);
  }
  sockaddr_in6 sin6;
  std::memcpy(&sin6, storage_.data(), sizeof sin6);
  std::array<std::uint8_t, 16> octets{};
  std::memcpy(octets.data(), &sin6.sin6_addr, 16);
  return core::IpAddress::v6(octets);
}

std::uint16_t UdpAddress::port() const {
  if (length_ == 0) return 0;
  if (raw()->sa_family == AF_INET) {
    sockaddr_in sin;
    std::memcpy(&sin, storage_.data(), sizeof sin);
    return ntohs(sin.sin_port);
  }
  sockaddr_in6 sin6;
  std::memcpy(&sin6, storage_.data(), sizeof sin6);
  return ntohs(sin6.sin6_port);
}

std::uint32_t UdpAddress::scope_id() const {
  if (length_ == 0 || raw()->sa_family != AF_INET6) return 0;
  sockaddr_in6 sin6;
  std::memcpy(&sin6, storage_.data(), sizeof sin6);
  return sin6.sin6_scope_id;
}

// Goes through SocketAddress because from_ip alone would set the IPv6 scope to 0.
UdpAddress UdpAddress::with_port(std::uint16_t port) const { return from_socket_address(to_socket_address().with_port(port)); }

// The brackets keep the port apart from the colons of an IPv6 address, as in [::1]:8080. The scope
// is not printed.
std::string UdpAddress::to_string() const {
  const core::IpAddress address = ip();
  return address.is_v4() ? fmt::format("{}:{}", address.to_string(), port())
                         : fmt::format("[{}]:{}", address.to_string(), port());
}

// Compares the decoded IP and port, not the raw bytes, so padding and the IPv6 scope play no part.
// An empty address equals nothing, not even another empty one.
bool operator==(const UdpAddress& a, const UdpAddress& b) {
  return a.length_ == b.length_ && a.length_ != 0 && a.ip() == b.ip() && a.port() == b.port();
}

DatagramSocket::DatagramSocket(DatagramSocket&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}

DatagramSocket& DatagramSocket::operator=(DatagramSocket&& other) noexcept {
  // Without this test, assigning a socket to itself would close it.
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

DatagramSocket::~DatagramSocket() { close(); }

// Clearing the handle makes a second call do nothing, so the destructor can follow an explicit
// close without closing a number the system may have reused.
void DatagramSocket::close() {
  if (handle_ == kInvalid) return;
#ifdef _WIN32
  closesocket(native(handle_));
#else
  ::close(native(handle_));
#endif
  handle_ = kInvalid;
}

bool DatagramSocket::is_open() const { return handle_ != kInvalid; }

std::expected<DatagramSocket, std::error_code> DatagramSocket::bind(const UdpAddress& address) {
  ensure_winsock();
  const int family = address.raw()->sa_family;
  // Not inherited: a child process holding the socket would keep the port bound after the
  // channel ends, and the next session's channel on the same port could not bind.
#ifdef _WIN32
  NativeSocket fd = WSASocketW(family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (fd == kNativeInvalid && WSAGetLastError() == WSAEINVAL) {  // systems before Windows 7 SP1
    // The flag is unknown on those systems, so the socket is created without it and inheritance is
    // turned off in a second step.
    fd = WSASocketW(family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
    if (fd != kNativeInvalid) SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, 0);
  }
#else
  const NativeSocket fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
#endif
  if (fd == kNativeInvalid) return std::unexpected(last_error());
  // The owner takes the descriptor before anything else can fail. On the error returns below, the
  // code is read before the destructor closes the socket, so closing cannot overwrite it.
  DatagramSocket socket(static_cast<Handle>(fd));
  if (family == AF_INET6) {
    int on = 1;
    // The system default differs between platforms, so it is set explicitly. It has to happen
    // before bind, and it leaves the IPv4 port of the same number free for another socket.
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
      return std::unexpected(last_error());
    }
  }
  if (::bind(fd, address.raw(), static_cast<socklen_t>(address.length())) != 0) return std::unexpected(last_error());
#ifdef _WIN32
  u_long non_blocking = 1;
  if (ioctlsocket(fd, FIONBIO, &non_blocking) != 0) return std::unexpected(last_error());
  BOOL report_resets = FALSE;
  DWORD returned = 0;
  // Asks Windows not to report port-unreachable replies as WSAECONNRESET. The result is not
  // checked because receive skips that error anyway.
  WSAIoctl(fd, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &returned, nullptr, nullptr);
#else
  const int flags = ::fcntl(fd, F_GETFL, 0);
  // The existing flags are kept and O_NONBLOCK is added. The loop in receive depends on it: a
  // blocking socket would hang there once the queue is empty.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return std::unexpected(last_error());
#endif
  return socket;
}

// After a bind to port 0 this is how the caller learns which port the system chose.
std::expected<UdpAddress, std::error_code> DatagramSocket::local_address() const {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (::getsockname(native(handle_), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    return std::unexpected(last_error());
  }
  auto address = UdpAddress::from_sockaddr(reinterpret_cast<const sockaddr*>(&storage), length);
  if (!address) return std::unexpected(std::make_error_code(std::errc::address_family_not_supported));
  return *address;
}

// Three outcomes: a datagram, an empty optional when nothing is waiting, or an error. A datagram
// of zero bytes is still a Received, with size 0, so callers must test the optional and not the
// size.
std::expected<std::optional<DatagramSocket::Received>, std::error_code> DatagramSocket::receive(std::span<std::uint8_t> buffer) {
  for (;;) {
    sockaddr_storage storage{};
    // Set anew on each pass, because recvfrom overwrites it with the size of the sender's address.
    socklen_t length = sizeof storage;
#ifdef _WIN32
    const int n = ::recvfrom(native(handle_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()),
                             0, reinterpret_cast<sockaddr*>(&storage), &length);
    if (n < 0 && WSAGetLastError() == WSAEMSGSIZE) {
      continue;  // cut datagrams are never valid QUIC packets
    }
#else
    const ssize_t n = ::recvfrom(native(handle_), buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&storage), &length);
#endif
    if (n < 0) {
      const std::error_code error = last_error();
      if (would_block(error)) return std::optional<Received>();
      // The error belongs to an earlier send and is used up by being reported, so the next pass
      // can reach the datagrams behind it.
      if (stale_icmp(error)) continue;
      return std::unexpected(error);
    }
    auto from = UdpAddress::from_sockaddr(reinterpret_cast<const sockaddr*>(&storage), length);
    if (!from) continue;
    return std::optional<Received>(Received{static_cast<std::size_t>(n), *from});
  }
}

std::expected<void, std::error_code> DatagramSocket::send_to(std::span<const std::uint8_t> data, const UdpAddress& to) {
#ifdef _WIN32
  const int n = ::sendto(native(handle_), reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), 0,
                         to.raw(), static_cast<int>(to.length()));
#else
  const ssize_t n = ::sendto(native(handle_), data.data(), data.size(), 0, to.raw(), static_cast<socklen_t>(to.length()));
#endif
  if (n < 0) {
    const std::error_code error = last_error();
    // A datagram that does not fit the send buffer is dropped and still counts as success. Success
    // therefore does not prove that anything left the machine; QUIC already has to cope with lost
    // packets.
    if (would_block(error) || stale_icmp(error)) return {};
    return std::unexpected(error);
  }
  return {};
}

// A negative timeout becomes 0, which polls once without sleeping. Because waits are capped at 60
// seconds, false can come before a longer timeout has passed, so the caller must check its own
// clock.
std::expected<bool, std::error_code> DatagramSocket::wait_readable(std::chrono::nanoseconds timeout) const {
  if (timeout < std::chrono::nanoseconds::zero()) timeout = std::chrono::nanoseconds::zero();
#ifdef _WIN32
  WSAPOLLFD entry{};
  entry.fd = native(handle_);
  entry.events = POLLRDNORM;
  // Rounds up, as WSAPoll counts whole milliseconds: 8.333 ms becomes 9, and 0.3 ms becomes 1
  // instead of a 0 that would make a waiting loop spin.
  const auto millis = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const int n = WSAPoll(&entry, 1, static_cast<INT>(std::min<long long>(millis, 60'000)));
  if (n < 0) return std::unexpected(last_error());
  return n > 0;
#else
  pollfd entry{};
  entry.fd = native(handle_);
  entry.events = POLLIN;
  const auto capped = std::min<std::chrono::nanoseconds>(timeout, std::chrono::seconds(60));
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(capped).count());
  // What is left after the whole seconds: 2.5 s gives tv_sec 2 and tv_nsec 500,000,000, which
  // keeps tv_nsec below one second as ppoll requires.
  limit.tv_nsec = static_cast<long>((capped - std::chrono::seconds(limit.tv_sec)).count());
  const int n = ::ppoll(&entry, 1, &limit, nullptr);
  if (n < 0) {
    // A signal ends the wait early and looks like a timeout, not a failure.
    if (errno == EINTR) return false;
    return std::unexpected(last_error());
  }
  // Also true when the socket has just an error pending; the following receive then deals with it.
  return n > 0;
#endif
}

}  // namespace brindlepot::net
