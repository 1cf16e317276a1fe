/*
 * Checks that length-prefixed frames written through a session stream come back whole, and that a
 * stream cut short, an oversized length or a replayed chunk gives the exact error expected. The
 * fixture's writer puts its chunks on a recorded wire; a test then hands those bytes to a scripted
 * source and reads them with the other end's keys. Sending therefore comes first and building the
 * reader second. The failure cases share one parameterised test, whose table supplies both the
 * bytes and the error.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "core/base/io_error_kind.h"
#include "net/link/frame_reader.h"
#include "support/byte_streams.h"
#include "support/transport_pair.h"

namespace brindlepot::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first: 100000 is 0x000186a0 and becomes 00 01 86 a0. The length is taken
// as given, so a test can announce a payload it never sends.
Bytes header(std::uint32_t length) {
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

// Values wrap after 255, so byte 256 is 0 again. Data shifted by anything but a multiple of 256
// shows up when payloads are compared.
Bytes counting(std::size_t size) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

// Frames are written through a real chunk writer; the reader gets exactly those bytes.
class FrameReader : public ::testing::Test {
 public:
  test::TransportPair keys = test::make_transport_pair();
  test::RecordingStream* wire = nullptr;
  // Members are initialised in declaration order, so keys and wire must stand above writer: this
  // lambda reads the one and sets the other, and a later nullptr initialiser would wipe the
  // pointer. The stream belongs to the writer, so wire is valid only as long as the writer keeps
  // it.
  SessionStream writer = [this] {
    auto recording = std::make_unique<test::RecordingStream>();
    wire = recording.get();
    return SessionStream(std::move(recording), keys.initiator);
  }();

  // Writes raw stream bytes and flushes them as one message would leave.
  void send(const Bytes& bytes) {
    ASSERT_TRUE(writer.write(bytes).has_value());
    ASSERT_TRUE(writer.flush().has_value());
  }
  // The header gets no flush of its own, so it can share a chunk with the start of the payload.
  // For an empty payload, the flush in send still pushes the header out.
  void send_frame(const Bytes& payload) {
    ASSERT_TRUE(writer.write(header(static_cast<std::uint32_t>(payload.size()))).has_value());
    send(payload);
  }
  std::unique_ptr<test::ScriptedSource> source(std::size_t max_read = SIZE_MAX) const {
    return std::make_unique<test::ScriptedSource>(wire->bytes, max_read);
  }
  SessionStream reader(std::unique_ptr<test::ScriptedSource> from) const {
    return SessionStream(std::move(from), keys.responder);
  }
};

TEST_F(FrameReader, ReadsFramesOfAnySizeUntilTheEndBetweenFrames) {
  // The empty frame must come back as a present but empty payload, not as the end of the stream.
  // The last frame and its four header bytes add up to exactly kChunkPlaintextBytes.
  const std::vector<Bytes> frames = {counting(100), {}, counting(70000), counting(kChunkPlaintextBytes - 4)};
  for (const auto& frame : frames) send_frame(frame);
  SessionStream stream = reader(source(/*max_read=*/1000));
  for (const auto& frame : frames) {
    auto read = read_frame(stream);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ(**read, frame);
  }
  auto end = read_frame(stream);
  ASSERT_TRUE(end.has_value()) << end.error().message();
  EXPECT_FALSE(end->has_value());
}

// The limit is inclusive: 8388608 bytes pass here, while the failure table refuses 8388609.
TEST_F(FrameReader, TheLargestFrameIsAllowed) {
  const Bytes payload(kMaxFrameBytes, 0x5a);
  send_frame(payload);
  SessionStream stream = reader(source());
  auto read = read_frame(stream);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->size(), kMaxFrameBytes);
}

TEST_F(FrameReader, InterruptedReadsAreRetried) {
  send_frame(counting(50000));
  auto from = source();
  // The interruptions have to be scripted before the source is moved into the reader. Comparing
  // all 50000 bytes afterwards shows that a retry neither loses nor repeats data.
  from->fail_at(0, IoError{std::make_error_code(std::errc::interrupted), {}});
  from->fail_at(2, IoError{std::make_error_code(std::errc::interrupted), {}});
  from->fail_at(4 + kChunkPlaintextBytes + 16, IoError{std::make_error_code(std::errc::interrupted), {}});
  SessionStream stream = reader(std::move(from));
  auto read = read_frame(stream);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, counting(50000));
}

struct FrameFailure {
  const char* name;
  // Gets the whole fixture instead of a byte list, so that a case can also edit the recorded wire
  // directly.
  std::function<void(FrameReader&)> send;
  std::string text;
  core::CoreError::Kind kind;
};

class FrameReaderFailure : public FrameReader, public ::testing::WithParamInterface<FrameFailure> {};

TEST_P(FrameReaderFailure, FailsWithTheExpectedText) {
  const FrameFailure& c = GetParam();
  c.send(*this);
  SessionStream stream = reader(source());
  auto read = read_frame(stream);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind(), c.kind);
  EXPECT_EQ(read.error().message(), c.text);
}

// The two cases over the limit send a header and no payload. Getting FrameTooLarge instead of a
// mid-frame end shows that the length is judged before any payload is awaited.
INSTANTIATE_TEST_SUITE_P(
    Texts, FrameReaderFailure,
    ::testing::Values(FrameFailure{"EndInsideTheHeader",
                                   [](FrameReader& r) {
                                     // Two of the four header bytes; an end is clean only before
                                     // the first of them.
                                     r.send({0, 0});
                                   },
                                   "i/o error: connection closed inside a frame header", core::CoreError::Kind::Io},
                      FrameFailure{"EndMidFrameBetweenChunks",
                                   [](FrameReader& r) {
                                     // 60000 bytes short, with the last chunk itself complete, so
                                     // only the announced length reveals the loss.
                                     r.send(header(100000));
                                     r.send(counting(40000));
                                   },
                                   "i/o error: connection closed mid-frame", core::CoreError::Kind::Io},
                      FrameFailure{"EndRightAfterTheHeader", [](FrameReader& r) { r.send(header(1)); },
                                   "i/o error: connection closed mid-frame", core::CoreError::Kind::Io},
                      FrameFailure{"OverTheLimit", [](FrameReader& r) { r.send(header(kMaxFrameBytes + 1)); },
                                   "frame too large: 8388609 bytes exceeds the 8388608 byte limit",
                                   core::CoreError::Kind::FrameTooLarge},
                      FrameFailure{"LargestHeader", [](FrameReader& r) { r.send(header(0xffffffff)); },
                                   "frame too large: 4294967295 bytes exceeds the 8388608 byte limit",
                                   core::CoreError::Kind::FrameTooLarge},
                      FrameFailure{"ChunkError",
                                   [](FrameReader& r) {
                                     // The frame header's chunk, replayed where the payload should follow.
                                     r.send(header(20));
                                     // The copy is needed because a vector must not be given a
                                     // range of its own elements to insert.
                                     const Bytes first = r.wire->bytes;
                                     r.wire->bytes.insert(r.wire->bytes.end(), first.begin(), first.end());
                                   },
                                   "i/o error: chunk 1 failed authentication: decryption failed",
                                   core::CoreError::Kind::Io}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameReader, EndOfStreamErrorsCarryTheirKind) {
  send({0, 0, 0});
  SessionStream stream = reader(source());
  auto read = read_frame(stream);
  ASSERT_FALSE(read.has_value());
  const auto* io = read.error().get_if<core::CoreError::Io>();
  ASSERT_NE(io, nullptr);
  // Callers can test for this code instead of matching the message text.
  EXPECT_EQ(io->error, make_error_code(core::IoErrorKind::UnexpectedEof));
  EXPECT_EQ(read.error().debug(),
            "Io(Custom { kind: UnexpectedEof, error: \"connection closed inside a frame header\" })");
}

}  // namespace
}  // namespace brindlepot::net
