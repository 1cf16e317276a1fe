#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// A bound UDP socket, blocking unless set_nonblocking says otherwise.
class UdpSocket {
 public:
  struct Received {
    std::size_t size;  // bytes placed at the front of the buffer
    SocketAddress source;
  };

  UdpSocket() = default;

  // Binds without any address-reuse option: a port another socket holds fails with an error
  // whose is_address_in_use() is true. Port 0 picks a free port (see local_address).
  static std::expected<UdpSocket, SocketError> bind(const SocketAddress& address);

  bool is_open() const { return socket_.is_open(); }
  const Socket& socket() const { return socket_; }
  void close() { socket_.close(); }

  std::expected<SocketAddress, SocketError> local_address() const;

  // SO_BROADCAST: needed before sending to 255.255.255.255.
  std::expected<void, SocketError> set_broadcast(bool enabled);
  // Receive and send time-outs, whole milliseconds rounded up; zero is refused.
  std::expected<void, SocketError> set_read_timeout(std::chrono::nanoseconds timeout);
  std::expected<void, SocketError> set_write_timeout(std::chrono::nanoseconds timeout);

  // Sends one datagram; returns the bytes sent.
  std::expected<std::size_t, SocketError> send_to(std::span<const std::uint8_t> bytes, const SocketAddress& target);
  // Receives one datagram with its sender, waiting at most the read time-out. A datagram larger
  // than the buffer is discarded and reported as an error whose is_message_too_long() is true,
  // on every system (Linux alone would otherwise hand out its truncated head as if whole).
  std::expected<Received, SocketError> receive_from(std::span<std::uint8_t> buffer);

  // The calls below serve a socket that one loop services without blocking (the QUIC motion
  // channel's): it waits with wait_readable, then takes what arrived.
  std::expected<void, SocketError> set_nonblocking(bool nonblocking);
  // True once a datagram is waiting, false when `timeout` passed first (waits of more than a
  // minute end after one).
  std::expected<bool, SocketError> wait_readable(std::chrono::nanoseconds timeout) const;
  // One waiting datagram with its sender, or none. A datagram larger than the buffer, and the
  // failure an earlier send's ICMP answer leaves on an unconnected socket, are skipped.
  std::expected<std::optional<Received>, SocketError> try_receive_from(std::span<std::uint8_t> buffer);
  // Sends one datagram; a full send buffer, or a peer that refused an earlier one, drops it
  // silently, as the network could.
  std::expected<void, SocketError> try_send_to(std::span<const std::uint8_t> bytes, const SocketAddress& target);

 private:
  explicit UdpSocket(Socket socket) : socket_(std::move(socket)) {}

  Socket socket_;
};

}  // namespace brindlepot::net
