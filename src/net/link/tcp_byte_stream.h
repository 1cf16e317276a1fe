#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "net/link/byte_stream.h"
#include "net/net_error.h"
#include "net/sockets/socket_error.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// A socket failure as the byte streams' I/O error: a system failure keeps its native code in the
// system category and no text of its own (so it reads "<system text> (os error N)"), except a
// time-out, which reads "timed out (os error N)" on every system; the socket layer's own
// failures keep their text.
IoError io_error_of(const SocketError& error);

// One TCP socket handle seen as a ByteStream: each read is one receive and each write one send
// (which never raises SIGPIPE). Owns its handle; the session gives it a clone of the connection.
class TcpByteStream final : public ByteStream {
 public:
  explicit TcpByteStream(TcpStream stream) : stream_(std::move(stream)) {}

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override;
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override;

  TcpStream& socket() { return stream_; }

 private:
  TcpStream stream_;
};

}  // namespace brindlepot::net
