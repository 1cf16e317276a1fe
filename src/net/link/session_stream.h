#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/link/byte_stream.h"
#include "net/net_error.h"
#include "net/noise/transport_state.h"

namespace brindlepot::net {

// Most plaintext one chunk carries; a writer's chunk is therefore at most 32784 bytes on the wire.
inline constexpr std::size_t kChunkPlaintextBytes = 32768;
// Largest chunk a reader accepts, kept a little above what a writer produces.
inline constexpr std::size_t kMaxChunkBytes = 33024;
// A reader opens every chunk into a buffer of this size.
inline constexpr std::size_t kChunkOpenBufferBytes = 32832;
// The 4-byte big-endian length in front of every chunk.
inline constexpr std::size_t kChunkHeaderBytes = 4;

// One direction of a session's encrypted byte stream. On the wire, chunks:
//   4 bytes  N, big-endian
//   N bytes  plaintext sealed with ChaCha20-Poly1305 (tag included), nonce = the chunk's index
// The index is not sent: each side counts the chunks of its direction from 0, so a chunk that is
// replayed, dropped or reordered fails to open.
//
// A session builds two from clones of one socket and the handshake's shared transport state: one
// only written, one only read, each by one thread at a time. After any error that leaves the
// byte stream out of step (a failed send, a chunk that does not open or is cut short) the
// stream is unusable and repeats that error on every later call of the same direction.
class SessionStream {
 public:
  SessionStream(std::unique_ptr<ByteStream> socket, std::shared_ptr<const noise::TransportState> transport);

  // Keeps bytes pending and sends only full 32768-byte chunks.
  std::expected<void, IoError> write(std::span<const std::uint8_t> bytes);
  // Sends everything pending, the last chunk possibly short.
  std::expected<void, IoError> flush();
  // Seals one plaintext of at most 32768 bytes into one chunk and sends it.
  std::expected<void, IoError> write_chunk(std::span<const std::uint8_t> plaintext);

  // Copies up to destination.size() bytes of plaintext; 0 means the connection ended cleanly
  // between chunks (or destination is empty).
  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> destination);

  // Chunks sent (writing) or opened (reading) so far: the next chunk's nonce.
  std::uint64_t counter() const { return counter_; }

 private:
  std::expected<void, IoError> receive_chunk(std::uint32_t length);
  std::unexpected<IoError> fail_reading(IoError error);
  std::unexpected<IoError> fail_writing(IoError error);

  std::unique_ptr<ByteStream> socket_;
  std::shared_ptr<const noise::TransportState> transport_;
  std::uint64_t counter_ = 0;
  // This direction's cipher context, re-keyed for every chunk instead of made anew.
  noise::AeadContext aead_;

  std::vector<std::uint8_t> pending_;  // writing: plaintext not yet sent
  std::vector<std::uint8_t> sealed_;   // writing: header and ciphertext of one chunk
  std::optional<IoError> write_failure_;

  std::vector<std::uint8_t> ciphertext_;  // reading: the chunk being opened
  std::vector<std::uint8_t> plaintext_;   // reading: the last chunk's plaintext
  std::size_t plaintext_size_ = 0;
  std::size_t read_position_ = 0;
  std::optional<IoError> read_failure_;
};

}  // namespace brindlepot::net
