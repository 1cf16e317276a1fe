#include "net/link/frame_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "core/base/io_error_kind.h"

namespace brindlepot::net {
namespace {

core::CoreError io_failure(IoError error) {
  return core::CoreError::Io{error.code, std::move(error.message)};
}

core::CoreError closed_early(std::string text) {
  return core::CoreError::Io{make_error_code(core::IoErrorKind::UnexpectedEof), std::move(text)};
}

// Fills buffer from the stream; returns the count, short only at the end of the stream.
std::expected<std::size_t, core::CoreError> fill(SessionStream& stream, std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto read = stream.read(buffer.subspan(filled));
    if (!read) {
      if (is_interrupted(read.error())) continue;
      return std::unexpected(io_failure(std::move(read.error())));
    }
    if (*read == 0) break;
    filled += *read;
  }
  return filled;
}

}  // namespace

std::expected<std::optional<std::vector<std::uint8_t>>, core::CoreError> read_frame(SessionStream& stream) {
  std::array<std::uint8_t, 4> header{};
  auto header_read = fill(stream, header);
  if (!header_read) return std::unexpected(std::move(header_read.error()));
  if (*header_read == 0) return std::nullopt;
  if (*header_read < header.size()) {
    return std::unexpected(closed_early("connection closed inside a frame header"));
  }
  const std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
  if (length > kMaxFrameBytes) return std::unexpected(core::CoreError::FrameTooLarge{length, kMaxFrameBytes});

  // The buffer grows with the bytes that actually arrive, not with the length the peer announced.
  std::vector<std::uint8_t> payload;
  std::size_t filled = 0;
  while (filled < length) {
    const std::size_t step = std::max<std::size_t>(filled, kChunkPlaintextBytes);
    payload.resize(std::min<std::size_t>(length, filled + step));
    auto read = fill(stream, std::span(payload).subspan(filled));
    if (!read) return std::unexpected(std::move(read.error()));
    filled += *read;
    if (filled < payload.size()) return std::unexpected(closed_early("connection closed mid-frame"));
  }
  return payload;
}

}  // namespace brindlepot::net
