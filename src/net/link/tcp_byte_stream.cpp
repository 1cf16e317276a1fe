/*
 * Adapts a TCP socket to the byte stream interface by forwarding each read and write and
 * translating socket failures with io_error_of.
 */
#include "net/link/tcp_byte_stream.h"

#include <system_error>

#include <fmt/format.h>

#include "core/base/io_error_kind.h"

namespace brindlepot::net {

IoError io_error_of(const SocketError& error) {
  switch (error.kind()) {
    case SocketError::Kind::Os:
      // Said in the same words everywhere: Windows words its time-out as a failed connection
      // attempt, and Wine has no text for it at all.
      if (error.is_timed_out()) {
        // The native code is kept beside the fixed text, so callers can still test the code while
        // users read the same words on every platform.
        return IoError{std::error_code(error.os_code(), std::system_category()),
                       fmt::format("timed out (os error {})", error.os_code())};
      }
      return IoError{std::error_code(error.os_code(), std::system_category()), {}};
    case SocketError::Kind::UnexpectedEof:
      return IoError{make_error_code(core::IoErrorKind::UnexpectedEof), error.message()};
    // These kinds have no portable code of their own here: they share Other, and only the message
    // tells them apart.
    case SocketError::Kind::Resolve:
    case SocketError::Kind::InvalidAddress:
    case SocketError::Kind::InvalidInput:
    case SocketError::Kind::WriteZero:
      break;
  }
  return IoError{make_error_code(core::IoErrorKind::Other), error.message()};
}

std::expected<std::size_t, IoError> TcpByteStream::read(std::span<std::uint8_t> buffer) {
  auto received = stream_.read_some(buffer);
  if (!received) return std::unexpected(io_error_of(received.error()));
  // The count may be smaller than the buffer, so callers that need an exact amount must loop.
  return *received;
}

std::expected<std::size_t, IoError> TcpByteStream::write(std::span<const std::uint8_t> bytes) {
  auto sent = stream_.write_some(bytes);
  if (!sent) return std::unexpected(io_error_of(sent.error()));
  return *sent;
}

}  // namespace brindlepot::net
