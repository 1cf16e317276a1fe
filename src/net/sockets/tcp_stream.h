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

enum class Shutdown { Read, Write, Both };

// A connected TCP socket in blocking mode. Reads and writes wait at most the time-outs set with
// set_read_timeout / set_write_timeout (none by default); a call that runs out fails with an
// error whose is_timed_out() is true.
class TcpStream {
 public:
  TcpStream() = default;
  explicit TcpStream(Socket socket) : socket_(std::move(socket)) {}

  // Connects within `timeout` (rounded up to whole milliseconds). Running out gives a timed-out
  // error; a refused connection an error whose is_connection_refused() is true.
  static std::expected<TcpStream, SocketError> connect(const SocketAddress& address, std::chrono::nanoseconds timeout);

  bool is_open() const { return socket_.is_open(); }
  const Socket& socket() const { return socket_; }
  void close() { socket_.close(); }

  // Reads what is available, at least one byte; 0 means the stream has ended (the peer closed
  // it, or this side shut its reading down). An empty buffer returns 0 at once.
  std::expected<std::size_t, SocketError> read_some(std::span<std::uint8_t> buffer);
  // Fills the whole buffer. An end of stream first is an UnexpectedEof error ("failed to fill
  // whole buffer"); the bytes read before it are in the buffer but the count is lost, so a
  // caller that must tell "ended between records" from "ended inside one" uses read_some.
  std::expected<void, SocketError> read_exact(std::span<std::uint8_t> buffer);

  // Sends some of the bytes and returns how many.
  std::expected<std::size_t, SocketError> write_some(std::span<const std::uint8_t> bytes);
  // Sends every byte. A send that writes nothing is a WriteZero error ("failed to write whole
  // buffer"). After a time-out, part of the bytes may have been sent.
  std::expected<void, SocketError> write_all(std::span<const std::uint8_t> bytes);

  // Time-outs are whole milliseconds rounded up (socket_timeout_millis); zero is refused.
  // Windows documents a connection whose receive timed out as being in an undefined state, so
  // a caller should end the connection after a read time-out rather than read on.
  std::expected<void, SocketError> set_read_timeout(std::chrono::nanoseconds timeout);
  std::expected<void, SocketError> set_write_timeout(std::chrono::nanoseconds timeout);
  // Both directions at once, the form the link uses.
  std::expected<void, SocketError> set_timeouts(std::chrono::nanoseconds timeout);

  std::expected<void, SocketError> set_nodelay(bool nodelay);
  // Ends the connection for every clone of this socket: a read blocked in another thread
  // returns the end of the stream, and later writes fail.
  std::expected<void, SocketError> shutdown(Shutdown how);

  std::expected<SocketAddress, SocketError> peer_address() const;
  std::expected<SocketAddress, SocketError> local_address() const;

  // A second handle of the same connection, for a reader, a writer and a stop path that each
  // hold their own.
  std::expected<TcpStream, SocketError> try_clone() const;

 private:
  Socket socket_;
};

}  // namespace brindlepot::net
