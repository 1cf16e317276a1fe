#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>

#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// A bound UDP socket in blocking mode.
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

 private:
  explicit UdpSocket(Socket socket) : socket_(std::move(socket)) {}

  Socket socket_;
};

}  // namespace brindlepot::net
