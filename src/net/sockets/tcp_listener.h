#pragma once

#include <chrono>
#include <expected>
#include <utility>

#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/socket_error.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// A listening TCP socket. Accepting waits either without end or up to a time-out, so a thread
// that accepts can look at its stop flag between waits.
class TcpListener {
 public:
  static constexpr int kDefaultBacklog = 128;

  struct Accepted {
    TcpStream stream;  // blocking, no time-outs, like a connected stream
    SocketAddress peer;
  };

  TcpListener() = default;

  // Binds and listens. On POSIX the address may be reused while old connections of an earlier
  // listener linger in TIME_WAIT (SO_REUSEADDR); Windows gets no such option, since there it
  // would let a second socket take over a port in use. A port held by another listener fails
  // with an error whose is_address_in_use() is true. Port 0 picks a free port (see
  // local_address). A listener on an IPv6 address takes IPv6 connections only.
  static std::expected<TcpListener, SocketError> bind(const SocketAddress& address, int backlog = kDefaultBacklog);

  bool is_open() const { return socket_.is_open(); }
  const Socket& socket() const { return socket_; }
  void close() { socket_.close(); }

  std::expected<SocketAddress, SocketError> local_address() const;

  // Waits for the next connection without end.
  std::expected<Accepted, SocketError> accept();
  // Waits at most `timeout` (rounded up to whole milliseconds; zero only looks); running out is
  // a timed-out error. A connection that was reset before it could be taken is skipped and the
  // wait goes on.
  std::expected<Accepted, SocketError> accept_for(std::chrono::nanoseconds timeout);

 private:
  explicit TcpListener(Socket socket) : socket_(std::move(socket)) {}
  std::expected<Accepted, SocketError> accept_within(std::chrono::milliseconds timeout);

  // Non-blocking, so that a connection gone between the readiness report and the accept call
  // can never leave the thread blocked.
  Socket socket_;
};

}  // namespace brindlepot::net
