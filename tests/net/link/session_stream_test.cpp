/*
 * Pins down how SessionStream puts encrypted chunks on the wire and takes them off again, and how
 * it behaves once something goes wrong. A chunk is a four-byte length, highest byte first,
 * followed by the ciphertext, which is 16 bytes longer than the plaintext. Nonces are not sent:
 * both ends count chunks from 0, so a lost, repeated or reordered chunk fails to open. The tests
 * compare the stream with the bare transport keys, opening what a recorded writer sent or sealing
 * what a scripted reader receives. That way a mistake made alike in reading and writing still
 * shows.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <string>
#include <vector>

#include "core/base/io_error_kind.h"
#include "net/link/session_stream.h"
#include "support/byte_streams.h"
#include "support/transport_pair.h"

namespace brindlepot::net {
namespace {

using core::IoErrorKind;
using Bytes = std::vector<std::uint8_t>;

// Values wrap after 255, since they are bytes; start lets one run continue where another stopped.
Bytes counting(std::size_t size, std::uint8_t start = 0) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), start);
  return bytes;
}

Bytes concat(std::span<const Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Lets callers write the parts as a braced list. The span points into that list, which lives until
// the call has returned.
Bytes concat(std::initializer_list<Bytes> parts) {
  return concat(std::span(parts.begin(), parts.size()));
}

// Shifts rather than a memory copy keep the order the same on any machine: 33025 becomes 0, 0,
// 0x81, 0x01.
Bytes header(std::uint32_t length) {
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

// A failure the socket reported. The generic category names the condition the same way on every
// system; the system category holds Windows' own codes there.
IoError os_error(std::errc condition) {
  return IoError{std::make_error_code(condition), {}};
}

// Our writer is the initiator, our reader the responder, as in one direction of a session.
class ChunkStream : public ::testing::Test {
 public:
  test::TransportPair keys = test::make_transport_pair();

  // A chunk as the initiator's writer would send it with the given nonce.
  Bytes chunk(std::uint64_t nonce, const Bytes& plaintext) const {
    // The nonce is chosen by the caller, so a test can build sequences a real writer would not
    // send, such as a repeat or a gap. Twenty bytes of plaintext give a length of 36 and 40 bytes
    // in all.
    auto sealed = keys.initiator->encrypt(nonce, plaintext);
    EXPECT_TRUE(sealed.has_value());
    return concat({header(static_cast<std::uint32_t>(sealed->size())), *sealed});
  }

  // wire points into the object that stream owns, so it is valid only as long as stream lives. It
  // gives the test a view of what was sent and a way to make sends fail.
  struct Writer {
    test::RecordingStream* wire;
    SessionStream stream;
  };
  Writer writer() const {
    auto wire = std::make_unique<test::RecordingStream>();
    // The raw pointer has to be taken before the move, which leaves wire null.
    auto* raw = wire.get();
    return {raw, SessionStream(std::move(wire), keys.initiator)};
  }

  // As with Writer, source is owned by stream and must not be used after it.
  struct Reader {
    test::ScriptedSource* source;
    SessionStream stream;
  };
  Reader reader(Bytes wire, std::size_t max_read = SIZE_MAX) const {
    auto source = std::make_unique<test::ScriptedSource>(std::move(wire), max_read);
    auto* raw = source.get();
    return {raw, SessionStream(std::move(source), keys.responder)};
  }

  // Splits recorded wire bytes into chunks, opening chunk i with nonce i; returns the plaintexts.
  std::vector<Bytes> open_all(const Bytes& wire) const {
    std::vector<Bytes> plaintexts;
    std::size_t at = 0;
    while (at < wire.size()) {
      EXPECT_LE(at + 4, wire.size());
      // The bytes are widened before shifting, because a byte of 0x80 or more shifted by 24 as an
      // int would come out negative and turn into a huge length.
      const std::size_t length =
          std::size_t{wire[at]} << 24 | std::size_t{wire[at + 1]} << 16 | std::size_t{wire[at + 2]} << 8 | wire[at + 3];
      EXPECT_LE(at + 4 + length, wire.size());
      const Bytes sealed(wire.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         wire.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
      // The number of chunks opened so far serves as the nonce. An unopened chunk still adds an
      // empty entry below, so the numbering of those after it stays right.
      auto opened = keys.responder->decrypt(plaintexts.size(), sealed);
      EXPECT_TRUE(opened.has_value()) << "chunk " << plaintexts.size();
      plaintexts.push_back(opened.value_or(Bytes{}));
      at += 4 + length;
    }
    return plaintexts;
  }

  static std::vector<std::size_t> sizes(const std::vector<Bytes>& chunks) {
    std::vector<std::size_t> out;
    for (const auto& chunk : chunks) out.push_back(chunk.size());
    return out;
  }
};

TEST_F(ChunkStream, WritesLeaveInFullChunksAndFlushSendsTheRest) {
  // A chunk leaves as soon as 32768 bytes are gathered, whatever the size of the writes. 70000
  // bytes make two full chunks and leave 4464 for the flush; four writes of 10000 make one and
  // leave 7232. When the data ends exactly on a chunk boundary, or there is none, flush sends
  // nothing, not even an empty chunk.
  struct Case {
    std::vector<std::size_t> writes;
    std::vector<std::size_t> chunks_before_flush;
    std::vector<std::size_t> chunks_after_flush;
  };
  const std::vector<Case> cases = {
      {{100}, {}, {100}},
      {{70000}, {32768, 32768}, {32768, 32768, 4464}},
      {{10000, 10000, 10000, 10000}, {32768}, {32768, 7232}},
      {{32767, 1, 32768}, {32768, 32768}, {32768, 32768}},
      {{0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.writes));
    auto [wire, stream] = writer();
    Bytes written;
    for (const std::size_t size : c.writes) {
      // Each write continues the byte pattern of the one before, modulo 256: after 10000 bytes the
      // next starts at 16. The joined plaintexts can then be compared with one unbroken run.
      const Bytes bytes = counting(size, static_cast<std::uint8_t>(written.size()));
      written.insert(written.end(), bytes.begin(), bytes.end());
      ASSERT_TRUE(stream.write(bytes).has_value());
    }
    EXPECT_EQ(sizes(open_all(wire->bytes)), c.chunks_before_flush);
    ASSERT_TRUE(stream.flush().has_value());
    const auto chunks = open_all(wire->bytes);
    EXPECT_EQ(sizes(chunks), c.chunks_after_flush);
    EXPECT_EQ(concat(chunks), written);
    // Header and ciphertext of a chunk leave in one send.
    EXPECT_EQ(wire->writes.size(), chunks.size());
    EXPECT_EQ(stream.counter(), chunks.size());
  }
}

TEST_F(ChunkStream, AHundredByteMessageIsOneChunkOf116Bytes) {
  auto [wire, stream] = writer();
  ASSERT_TRUE(stream.write(counting(100)).has_value());
  ASSERT_TRUE(stream.flush().has_value());
  // 4 bytes of header, 100 of plaintext and 16 added by the encryption. The length in the header
  // covers the last two, 116, and not itself.
  ASSERT_EQ(wire->bytes.size(), 120u);
  EXPECT_EQ(Bytes(wire->bytes.begin(), wire->bytes.begin() + 4), header(116));
}

TEST_F(ChunkStream, ChunksCountNoncesFromZero) {
  auto [wire, stream] = writer();
  ASSERT_TRUE(stream.write_chunk(counting(10)).has_value());
  ASSERT_TRUE(stream.write_chunk(counting(10)).has_value());
  // Each chunk takes 4 + 10 + 16 = 30 bytes, so the first ciphertext spans bytes 4 to 29 and the
  // second starts at 34, after its own header.
  const Bytes first(wire->bytes.begin() + 4, wire->bytes.begin() + 30);
  const Bytes second(wire->bytes.begin() + 34, wire->bytes.end());
  EXPECT_TRUE(keys.responder->decrypt(0, first).has_value());
  EXPECT_TRUE(keys.responder->decrypt(1, second).has_value());
  EXPECT_FALSE(keys.responder->decrypt(0, second).has_value());
  // The same transport can never open what it sealed itself: the directions have their own keys.
  EXPECT_FALSE(keys.initiator->decrypt(0, first).has_value());
}

TEST_F(ChunkStream, ReadsHandOutThePlaintextInAnyPieces) {
  const Bytes big = counting(kChunkPlaintextBytes);
  // The empty chunks at 1 and 3 are the trap here: a read that returned 0 for them would look like
  // the end of the stream. The reader has to go on to the next chunk instead.
  const Bytes wire = concat({chunk(0, counting(5)), chunk(1, {}), chunk(2, big), chunk(3, {}), chunk(4, counting(3))});
  const Bytes expected = concat({counting(5), big, counting(3)});
  // The same size limits both what the source gives at once and what the caller's buffer holds, so
  // at 1 even headers arrive byte by byte. The large sizes cover whole chunks.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kChunkOpenBufferBytes}) {
    SCOPED_TRACE(piece);
    auto [source, stream] = reader(wire, /*max_read=*/piece);
    Bytes got;
    Bytes buffer(piece);
    for (;;) {
      auto read = stream.read(buffer);
      ASSERT_TRUE(read.has_value()) << read.error().description();
      if (*read == 0) break;
      got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*read));
    }
    EXPECT_EQ(got, expected);
    // Empty chunks use up a nonce like any other, hence five and not three.
    EXPECT_EQ(stream.counter(), 5u);
  }
}

struct ReadFailure {
  const char* name;
  // A function rather than finished bytes, because the chunks must be sealed with the keys of the
  // fixture, which does not exist yet when the parameters are listed.
  std::function<Bytes(const ChunkStream&)> wire;
  IoErrorKind kind;
  std::string text;
  std::uint64_t counter_after;  // chunks opened before the failure
};

class ChunkStreamReadFailure : public ChunkStream, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(ChunkStreamReadFailure, FailsForGoodWithTheExpectedText) {
  const ReadFailure& c = GetParam();
  auto [source, stream] = reader(c.wire(*this));
  Bytes buffer(kChunkOpenBufferBytes);
  // The 0 is a placeholder that the loop overwrites at once. Reading goes on past the good chunks
  // until an error, or until a clean end, which the assertion below rejects.
  std::expected<std::size_t, IoError> read = 0;
  do {
    read = stream.read(buffer);
  } while (read.has_value() && *read > 0);
  ASSERT_FALSE(read.has_value()) << "the stream ended cleanly";
  EXPECT_EQ(read.error().code, make_error_code(c.kind));
  EXPECT_EQ(read.error().description(), c.text);
  EXPECT_EQ(NetError(read.error()).message(), "i/o error: " + c.text);
  EXPECT_EQ(stream.counter(), c.counter_after);

  // No resynchronisation: the stream repeats the failure without reading further.
  const std::size_t position = source->position();
  // The unchanged source position shows that the second error is remembered, not found again.
  // After a bad chunk the reader can no longer tell where the next header starts.
  auto again = stream.read(buffer);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().description(), c.text);
  EXPECT_EQ(source->position(), position);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChunkStreamReadFailure,
    ::testing::Values(ReadFailure{"ReplayedChunk",
                                  [](const ChunkStream& s) {
                                    // The copy is intact, but it arrives where nonce 1 is expected
                                    // and was sealed with nonce 0.
                                    const Bytes first = s.chunk(0, counting(20));
                                    return concat({first, first});
                                  },
                                  IoErrorKind::InvalidData, "chunk 1 failed authentication: decryption failed", 1},
                      ReadFailure{"DroppedChunk",
                                  [](const ChunkStream& s) {
                                    // The chunk with nonce 2 is tried with nonce 1, so a gap shows
                                    // up at the first chunk after it.
                                    return concat({s.chunk(0, {}), s.chunk(2, {})});
                                  },
                                  IoErrorKind::InvalidData, "chunk 1 failed authentication: decryption failed", 1},
                      ReadFailure{"TamperedTag",
                                  [](const ChunkStream& s) {
                                    Bytes wire = s.chunk(0, counting(20));
                                    // Flips one bit in the last byte of the ciphertext, leaving
                                    // the length as it was.
                                    wire.back() ^= 1;
                                    return wire;
                                  },
                                  IoErrorKind::InvalidData, "chunk 0 failed authentication: decryption failed", 0},
                      ReadFailure{"HeaderOverTheLimit", [](const ChunkStream&) { return header(33025); },
                                  IoErrorKind::InvalidData, "encrypted chunk of 33025 bytes exceeds the limit", 0},
                      ReadFailure{"LargestHeader", [](const ChunkStream&) { return header(0xffffffff); },
                                  IoErrorKind::InvalidData, "encrypted chunk of 4294967295 bytes exceeds the limit", 0},
                      ReadFailure{"HeaderAtTheLimit",
                                  [](const ChunkStream&) {
                                    // 33024 is the largest length the header check lets through,
                                    // one less than in the case above. The body is then read, and
                                    // the failure comes from opening it, as the different text
                                    // shows.
                                    return concat({header(33024), Bytes(33024, 0x55)});
                                  },
                                  IoErrorKind::InvalidData, "chunk 0 failed authentication: output buffer too small",
                                  0},
                      ReadFailure{"ZeroHeader", [](const ChunkStream&) { return header(0); }, IoErrorKind::InvalidData,
                                  "chunk 0 failed authentication: message too short", 0},
                      ReadFailure{"HeaderCutShort",
                                  [](const ChunkStream& s) {
                                    // Two of the four header bytes arrive. The end of the stream
                                    // counts as clean only before the first byte of a header, so
                                    // this must be an error and not a read of 0.
                                    return concat({s.chunk(0, counting(3)), Bytes{0, 0}});
                                  },
                                  IoErrorKind::UnexpectedEof, "connection closed inside a chunk header", 1},
                      ReadFailure{"BodyCutShort",
                                  [](const ChunkStream& s) {
                                    Bytes wire = s.chunk(0, counting(100));
                                    // The header still promises the full length, so the reader
                                    // runs out one byte early.
                                    wire.resize(wire.size() - 1);
                                    return wire;
                                  },
                                  IoErrorKind::UnexpectedEof, "failed to fill whole buffer", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChunkStream, AnErrorBeforeTheFirstHeaderByteLeavesTheStreamUsable) {
  auto [source, stream] = reader(concat({chunk(0, counting(4)), chunk(1, counting(4))}));
  source->fail_at(0, os_error(std::errc::resource_unavailable_try_again));              // a read time-out between chunks
  // The first chunk fills 4 + 20 = 24 bytes, so this lands at 26, two bytes into the second
  // header, and the next at 33, five bytes into its ciphertext. Both interruptions are retried
  // inside the read; the time-out at 0 goes to the caller, who can simply read again.
  source->fail_at(4 + 20 + 2, os_error(std::errc::interrupted));      // a signal inside the next header
  source->fail_at(4 + 20 + 4 + 5, os_error(std::errc::interrupted));  // and inside its ciphertext
  Bytes buffer(16);
  auto timed_out = stream.read(buffer);
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error().code, std::errc::resource_unavailable_try_again);
  for (int i = 0; i < 2; ++i) {
    auto read = stream.read(buffer);
    ASSERT_TRUE(read.has_value()) << read.error().description();
    // The buffer has room for both plaintexts, yet each read returns the 4 bytes of one chunk.
    EXPECT_EQ(*read, 4u);
  }
}

TEST_F(ChunkStream, ASocketErrorInsideAChunkEndsTheStream) {
  auto [source, stream] = reader(chunk(0, counting(4)));
  // Offset 2 lies inside the first header. With part of a chunk consumed, the error is kept, and
  // the second pass of the loop gets the same code again.
  source->fail_at(2, os_error(std::errc::connection_reset));
  Bytes buffer(16);
  for (int i = 0; i < 2; ++i) {
    auto read = stream.read(buffer);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().code, std::errc::connection_reset);
  }
}

TEST_F(ChunkStream, AFailedSendIsNeverRepeated) {
  auto [wire, stream] = writer();
  wire->failure = os_error(std::errc::broken_pipe);
  // The first send succeeds and the one made by flush fails.
  wire->failures_after = 1;
  ASSERT_TRUE(stream.write_chunk(counting(8)).has_value());
  ASSERT_TRUE(stream.write(counting(8)).has_value());
  auto failed = stream.flush();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, std::errc::broken_pipe);
  // Counting the failed chunk keeps its nonce from being used for other data, which would break
  // the encryption.
  EXPECT_EQ(stream.counter(), 2u);  // the nonce of the failed chunk is spent

  wire->failure.reset();
  // The socket would work again now, but part of the failed chunk could already have left, and the
  // peer would misread whatever followed. A full chunk is written here because a smaller write
  // could just be buffered without trying to send.
  EXPECT_FALSE(stream.write(counting(kChunkPlaintextBytes)).has_value());
  EXPECT_FALSE(stream.write_chunk(counting(8)).has_value());
  EXPECT_FALSE(stream.flush().has_value());
  EXPECT_EQ(wire->writes.size(), 1u);
}

TEST_F(ChunkStream, ASendThatTakesNothingFails) {
  auto [wire, stream] = writer();
  // A send that accepts 0 bytes makes no progress, so it has to become an error; retrying it would
  // loop without end.
  wire->max_write = 0;
  auto failed = stream.write_chunk(counting(8));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().description(), "failed to write whole buffer");
}

TEST_F(ChunkStream, PartialSendsAreCompleted) {
  auto [wire, stream] = writer();
  // The chunk is 4 + 50 + 16 = 70 bytes, so at three bytes a time it takes 24 sends, each picking
  // up where the last stopped.
  wire->max_write = 3;
  ASSERT_TRUE(stream.write_chunk(counting(50)).has_value());
  EXPECT_EQ(open_all(wire->bytes), std::vector<Bytes>{counting(50)});
}

// The size is checked before anything is sealed or sent. Unlike a failed send, the refusal leaves
// the stream usable, and a chunk of exactly 32768 bytes goes through afterwards.
TEST_F(ChunkStream, AnOversizedChunkIsRefusedWithoutSpendingANonce) {
  auto [wire, stream] = writer();
  auto refused = stream.write_chunk(counting(kChunkPlaintextBytes + 1));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().description(), "chunk plaintext of 32769 bytes exceeds the 32768 byte limit");
  EXPECT_EQ(stream.counter(), 0u);
  EXPECT_TRUE(wire->bytes.empty());
  EXPECT_TRUE(stream.write_chunk(counting(kChunkPlaintextBytes)).has_value());
}

}  // namespace
}  // namespace brindlepot::net
