#include "net/link/byte_stream.h"

#include <algorithm>

namespace brindlepot::net {

bool is_interrupted(const IoError& error) {
  return error.message.empty() && error.code == std::errc::interrupted;
}

std::expected<std::size_t, IoError> read_up_to(ByteStream& stream, std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto received = stream.read(buffer.subspan(filled));
    if (!received) {
      if (is_interrupted(received.error())) continue;
      return std::unexpected(std::move(received.error()));
    }
    if (*received == 0) break;
    filled += *received;
  }
  return filled;
}

std::expected<void, IoError> read_exact(ByteStream& stream, std::span<std::uint8_t> buffer) {
  auto filled = read_up_to(stream, buffer);
  if (!filled) return std::unexpected(std::move(filled.error()));
  if (*filled < buffer.size()) {
    return std::unexpected(link_io_error(core::IoErrorKind::UnexpectedEof, "failed to fill whole buffer"));
  }
  return {};
}

std::expected<void, IoError> write_all(ByteStream& stream, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    auto sent = stream.write(bytes);
    if (!sent) {
      if (is_interrupted(sent.error())) continue;
      return std::unexpected(std::move(sent.error()));
    }
    if (*sent == 0) return std::unexpected(link_io_error(core::IoErrorKind::Other, "failed to write whole buffer"));
    bytes = bytes.subspan(std::min(*sent, bytes.size()));
  }
  return {};
}

}  // namespace brindlepot::net
