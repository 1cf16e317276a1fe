#include "net/link/session_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace brindlepot::net {

using core::IoErrorKind;

SessionStream::SessionStream(std::unique_ptr<ByteStream> socket, std::shared_ptr<const noise::TransportState> transport)
    : socket_(std::move(socket)), transport_(std::move(transport)) {}

std::unexpected<IoError> SessionStream::fail_reading(IoError error) {
  read_failure_ = error;
  plaintext_size_ = 0;
  read_position_ = 0;
  return std::unexpected(std::move(error));
}

std::unexpected<IoError> SessionStream::fail_writing(IoError error) {
  write_failure_ = error;
  pending_.clear();
  return std::unexpected(std::move(error));
}

std::expected<void, IoError> SessionStream::write(std::span<const std::uint8_t> bytes) {
  if (write_failure_) return std::unexpected(*write_failure_);
  if (bytes.empty()) return {};
  // Top up the pending chunk first, so chunk boundaries fall exactly where appending everything
  // and cutting off 32768 bytes at a time would put them.
  if (!pending_.empty()) {
    const std::size_t take = std::min(kChunkPlaintextBytes - pending_.size(), bytes.size());
    pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (pending_.size() < kChunkPlaintextBytes) return {};
    auto sent = write_chunk(pending_);
    pending_.clear();
    if (!sent) return sent;
  }
  // Whole chunks go straight from the caller's bytes, without a copy into the pending buffer.
  while (bytes.size() >= kChunkPlaintextBytes) {
    if (auto sent = write_chunk(bytes.first(kChunkPlaintextBytes)); !sent) return sent;
    bytes = bytes.subspan(kChunkPlaintextBytes);
  }
  if (!bytes.empty()) {
    pending_.reserve(kChunkPlaintextBytes);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  return {};
}

std::expected<void, IoError> SessionStream::flush() {
  if (write_failure_) return std::unexpected(*write_failure_);
  if (pending_.empty()) return {};
  auto sent = write_chunk(pending_);
  pending_.clear();
  return sent;
}

std::expected<void, IoError> SessionStream::write_chunk(std::span<const std::uint8_t> plaintext) {
  if (write_failure_) return std::unexpected(*write_failure_);
  if (plaintext.size() > kChunkPlaintextBytes) {
    // Refused before it is sealed: the peer's reader would refuse it anyway, and no nonce is spent.
    return std::unexpected(link_io_error(
        IoErrorKind::Other,
        fmt::format("chunk plaintext of {} bytes exceeds the {} byte limit", plaintext.size(), kChunkPlaintextBytes)));
  }
  // Sized once for the largest chunk, so chunks of varying size never re-fill it.
  sealed_.resize(kChunkHeaderBytes + kChunkPlaintextBytes + noise::kTagBytes);
  auto sealed_size = transport_->encrypt(counter_, plaintext, std::span(sealed_).subspan(kChunkHeaderBytes), &aead_);
  if (!sealed_size) {
    return std::unexpected(
        link_io_error(IoErrorKind::Other, fmt::format("encryption failed: {}", sealed_size.error().message())));
  }
  // Counted before the send: a chunk that may have left in part never gives its nonce to another.
  ++counter_;
  const auto length = static_cast<std::uint32_t>(*sealed_size);
  sealed_[0] = static_cast<std::uint8_t>(length >> 24);
  sealed_[1] = static_cast<std::uint8_t>(length >> 16);
  sealed_[2] = static_cast<std::uint8_t>(length >> 8);
  sealed_[3] = static_cast<std::uint8_t>(length);
  // Header and ciphertext in one send: with Nagle off, two sends could become two segments.
  if (auto sent = write_all(*socket_, std::span(sealed_).first(kChunkHeaderBytes + *sealed_size)); !sent) {
    return fail_writing(std::move(sent.error()));
  }
  return {};
}

std::expected<std::size_t, IoError> SessionStream::read(std::span<std::uint8_t> destination) {
  if (read_failure_) return std::unexpected(*read_failure_);
  if (destination.empty()) return 0;
  while (read_position_ == plaintext_size_) {
    std::array<std::uint8_t, kChunkHeaderBytes> header{};
    std::size_t filled = 0;
    while (filled < header.size()) {
      auto received = socket_->read(std::span(header).subspan(filled));
      if (!received) {
        if (is_interrupted(received.error())) continue;
        // Before the first header byte nothing is lost (a time-out between chunks, say); after
        // it the stream is out of step for good.
        if (filled == 0) return std::unexpected(std::move(received.error()));
        return fail_reading(std::move(received.error()));
      }
      if (*received == 0) break;
      filled += *received;
    }
    if (filled == 0) {
      plaintext_size_ = 0;
      read_position_ = 0;
      return 0;
    }
    if (filled < header.size()) {
      return fail_reading(link_io_error(IoErrorKind::UnexpectedEof, "connection closed inside a chunk header"));
    }
    if (auto opened = receive_chunk((std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                    (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]});
        !opened) {
      return fail_reading(std::move(opened.error()));
    }
  }
  const std::size_t count = std::min(destination.size(), plaintext_size_ - read_position_);
  std::memcpy(destination.data(), plaintext_.data() + read_position_, count);
  read_position_ += count;
  return count;
}

std::expected<void, IoError> SessionStream::receive_chunk(std::uint32_t length) {
  // The length is the peer's claim: checked before a byte is allocated for it.
  if (length > kMaxChunkBytes) {
    return std::unexpected(
        link_io_error(IoErrorKind::InvalidData, fmt::format("encrypted chunk of {} bytes exceeds the limit", length)));
  }
  ciphertext_.resize(kMaxChunkBytes);
  plaintext_.resize(kChunkOpenBufferBytes);
  const auto ciphertext = std::span(ciphertext_).first(length);
  if (auto read = read_exact(*socket_, ciphertext); !read) return std::unexpected(std::move(read.error()));
  // The counter moves only past a chunk that opened, so a forged or replayed chunk cannot shift
  // the nonces of the genuine ones.
  auto opened = transport_->decrypt(counter_, ciphertext, plaintext_, &aead_);
  if (!opened) {
    return std::unexpected(link_io_error(IoErrorKind::InvalidData, fmt::format("chunk {} failed authentication: {}",
                                                                               counter_, opened.error().message())));
  }
  if (counter_ == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(link_io_error(IoErrorKind::InvalidData, "receive nonce space exhausted"));
  }
  ++counter_;
  plaintext_size_ = *opened;
  read_position_ = 0;
  return {};
}

}  // namespace brindlepot::net
