#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/base/ip_address.h"
#include "net/sockets/socket_address.h"

struct sockaddr;

// The motion channel's whole use of UDP, kept in this one file pair so it can move onto a shared
// socket layer without touching the QUIC code.
namespace brindlepot::net {

// An IPv4 or IPv6 socket address, stored in the system's own form.
class UdpAddress {
 public:
  UdpAddress() = default;
  static UdpAddress from_ip(const core::IpAddress& ip, std::uint16_t port);
  // Keeps an IPv6 scope (interface index), without which a link-local peer is unreachable.
  static UdpAddress from_socket_address(const SocketAddress& address);
  // None for families other than IPv4 and IPv6 or a length that does not fit.
  static std::optional<UdpAddress> from_sockaddr(const sockaddr* address, std::size_t length);
  // The unspecified address of `ip`'s family (0.0.0.0 or ::) with `port`.
  static UdpAddress unspecified_like(const core::IpAddress& ip, std::uint16_t port);

  core::IpAddress ip() const;
  std::uint16_t port() const;
  std::uint32_t scope_id() const;
  UdpAddress with_port(std::uint16_t port) const;
  SocketAddress to_socket_address() const { return SocketAddress(ip(), port(), scope_id()); }

  const sockaddr* raw() const;
  sockaddr* raw();
  std::size_t length() const { return length_; }

  // "192.168.1.20:47921", "[fe80::1]:47921"
  std::string to_string() const;

  friend bool operator==(const UdpAddress& a, const UdpAddress& b);

 private:
  alignas(8) std::array<unsigned char, 128> storage_{};
  std::size_t length_ = 0;
};

// A bound, non-blocking UDP socket. IPv6 sockets carry IPv6 only, so IPv4 peers never appear
// as IPv4-mapped addresses.
class DatagramSocket {
 public:
  DatagramSocket() = default;
  DatagramSocket(DatagramSocket&& other) noexcept;
  DatagramSocket& operator=(DatagramSocket&& other) noexcept;
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;
  ~DatagramSocket();

  static std::expected<DatagramSocket, std::error_code> bind(const UdpAddress& address);

  bool is_open() const;
  std::expected<UdpAddress, std::error_code> local_address() const;

  struct Received {
    std::size_t size = 0;
    UdpAddress from;
  };
  // One datagram, or none when nothing is waiting. A datagram longer than `buffer` is cut.
  std::expected<std::optional<Received>, std::error_code> receive(std::span<std::uint8_t> buffer);
  // A full send buffer drops the datagram silently, as the network could.
  std::expected<void, std::error_code> send_to(std::span<const std::uint8_t> data, const UdpAddress& to);
  // True once a datagram is waiting, false when `timeout` passed first.
  std::expected<bool, std::error_code> wait_readable(std::chrono::nanoseconds timeout) const;

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kInvalid = -1;
  explicit DatagramSocket(Handle handle) : handle_(handle) {}
  void close();

  Handle handle_ = kInvalid;
};

}  // namespace brindlepot::net
