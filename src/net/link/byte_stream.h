#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "core/base/io_error_kind.h"
#include "net/net_error.h"

namespace brindlepot::net {

// A connected, blocking byte stream: what the handshake and the encrypted chunk stream need of
// a TCP connection. An implementation reports the socket's own errors unchanged (a time-out set
// on the socket surfaces as an error of the read or write it interrupted).
class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // Receives at most buffer.size() bytes, blocking until at least one arrives. 0 means the
  // connection has ended: the peer closed it, or this side shut it down.
  virtual std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) = 0;
  // Sends a prefix of bytes and returns its length; 0 means nothing could be written.
  virtual std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) = 0;
};

// An error of the link's own, classified by kind.
inline IoError link_io_error(core::IoErrorKind kind, std::string message) {
  return IoError{make_error_code(kind), std::move(message)};
}

bool is_interrupted(const IoError& error);

// Reads until buffer is full or the connection ends; returns how many bytes came (fewer than
// buffer.size() only at the end of the connection). Interrupted reads are repeated.
std::expected<std::size_t, IoError> read_up_to(ByteStream& stream, std::span<std::uint8_t> buffer);
// Fills buffer completely; the end of the connection first is UnexpectedEof "failed to fill
// whole buffer".
std::expected<void, IoError> read_exact(ByteStream& stream, std::span<std::uint8_t> buffer);
// Sends every byte; a send that takes nothing is "failed to write whole buffer". Interrupted
// sends are repeated.
std::expected<void, IoError> write_all(ByteStream& stream, std::span<const std::uint8_t> bytes);

}  // namespace brindlepot::net
