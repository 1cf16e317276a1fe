/*
 * Runs noise_handshake over a connected socket pair and checks both the bytes on the wire and what
 * each end learns. Each end blocks while it waits for the other, so one side works on its own
 * thread. The success test goes on to send frames through SessionStream with the transport the
 * handshake produced, then closes one side. The failure tests share one body and take their data
 * from a table, where each row scripts the other end and names the exact error our side must
 * return.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/link/frame_reader.h"
#include "net/link/noise_handshake.h"
#include "net/identity/pairing_code.h"
#include "net/link/session_stream.h"
#include "support/byte_streams.h"

namespace brindlepot::net {
namespace {

using test::SocketStream;
using test::SocketPair;

// Uses EXPECT_TRUE because the fatal ASSERT form does a plain return, which does not compile in a
// function with a result. After a failure the caller goes on with a default-constructed identity.
DeviceIdentity make_identity(std::string name) {
  auto identity = generate_identity(std::move(name));
  EXPECT_TRUE(identity.has_value());
  return identity.value_or(DeviceIdentity{});
}

// Counts the bytes of each write call, so the framing of the messages can be checked.
class WriteLog final : public ByteStream {
 public:
  // Keeps only a reference, so the wrapped stream must outlive the log.
  explicit WriteLog(ByteStream& inner) : inner_(inner) {}
  std::vector<std::size_t> writes;
  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override { return inner_.read(buffer); }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override {
    auto sent = inner_.write(bytes);
    // Stores the count the inner stream accepted, and nothing for a failed write. A message sent
    // in two pieces therefore shows up as two entries.
    if (sent) writes.push_back(*sent);
    return sent;
  }

 private:
  ByteStream& inner_;
};

// The output of std::mt19937 is fixed by the standard, so the same size and seed give the same
// bytes on every run. Size 0 gives an empty vector.
std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

void write_frame(SessionStream& stream, const std::vector<std::uint8_t>& payload) {
  // The header is the payload size in four bytes, highest first: 70000 is 0x00011170 and goes out
  // as 00 01 11 70.
  const auto size = static_cast<std::uint32_t>(payload.size());
  const std::array<std::uint8_t, 4> header = {static_cast<std::uint8_t>(size >> 24),
                                              static_cast<std::uint8_t>(size >> 16),
                                              static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
  ASSERT_TRUE(stream.write(header).has_value());
  ASSERT_TRUE(stream.write(payload).has_value());
  ASSERT_TRUE(stream.flush().has_value());
}

TEST(NoiseHandshakeOverSocket, BothEndsAgreeAndExchangeFramesLargerThanAChunk) {
  SocketPair sockets;
  const DeviceIdentity dialer = make_identity("dialer");
  const DeviceIdentity acceptor = make_identity("acceptor");

  WriteLog responder_log(*sockets.b);
  // Holds an error until the thread assigns the real result, because the variable must exist
  // before the thread that writes to it.
  std::expected<HandshakeOutcome, NetError> responder = std::unexpected(NetError::closed("not run"));
  std::jthread responder_thread(
      [&] { responder = noise_handshake(responder_log, acceptor, HandshakeRole::Responder); });
  WriteLog initiator_log(*sockets.a);
  auto initiator = noise_handshake(initiator_log, dialer, HandshakeRole::Initiator);
  // The thread writes both responder and responder_log, so neither may be read before this join.
  responder_thread.join();
  ASSERT_TRUE(initiator.has_value()) << initiator.error().message();
  ASSERT_TRUE(responder.has_value()) << responder.error().message();

  // The Noise messages are 32, 96 and 64 bytes, each behind a 2-byte length: 34, 98 and 66. One
  // entry per message also shows that prefix and message leave in a single write.
  EXPECT_EQ(initiator_log.writes, (std::vector<std::size_t>{34, 66}));
  EXPECT_EQ(responder_log.writes, (std::vector<std::size_t>{98}));
  EXPECT_EQ(initiator->handshake_hash, responder->handshake_hash);
  EXPECT_EQ(sas_code(initiator->handshake_hash), sas_code(responder->handshake_hash));
  EXPECT_EQ(sas_code(initiator->handshake_hash).size(), 6u);
  EXPECT_EQ(initiator->peer_device_id, acceptor.device_id);
  EXPECT_EQ(responder->peer_device_id, dialer.device_id);
  EXPECT_EQ(initiator->peer_static_key, acceptor.public_key);
  EXPECT_EQ(responder->peer_static_key, dialer.public_key);
  EXPECT_EQ(initiator->local_role, HandshakeRole::Initiator);
  EXPECT_EQ(responder->local_role, HandshakeRole::Responder);

  // Each end: one writing and one reading stream over its own clone of the connection.
  SessionStream a_writer(sockets.a->clone(), initiator->transport);
  SessionStream a_reader(sockets.a->clone(), initiator->transport);
  SessionStream b_writer(sockets.b->clone(), responder->transport);
  SessionStream b_reader(sockets.b->clone(), responder->transport);

  // The sizes cover a small frame, one larger than the 65535 bytes a Noise message can hold, an
  // empty one, one of exactly a chunk, and one that needs many chunks.
  const std::vector<std::vector<std::uint8_t>> frames = {
      pattern(100, 1), pattern(70000, 2), {}, pattern(kChunkPlaintextBytes, 3), pattern(300000, 4)};
  std::jthread a_sends([&] {
    for (const auto& frame : frames) write_frame(a_writer, frame);
  });
  // Both directions send at once from their own threads. The loop below drains b_reader completely
  // before it touches a_reader, so this sender may block on full socket buffers until then; on the
  // main thread it could wait forever.
  std::jthread b_sends([&] {
    for (const auto& frame : frames) write_frame(b_writer, frame);
  });
  for (SessionStream* reader : {&b_reader, &a_reader}) {
    for (const auto& frame : frames) {
      auto received = read_frame(*reader);
      ASSERT_TRUE(received.has_value()) << received.error().message();
      // read_frame has two layers: the outer one carries an error, the inner one is empty when the
      // stream ended between frames. The empty payload must still arrive as a frame, not as an
      // end.
      ASSERT_TRUE(received->has_value());
      EXPECT_EQ(**received, frame);
    }
  }
  a_sends.join();
  b_sends.join();

  // The initiator closes its side: the responder sees the end between frames.
  sockets.a->shutdown();
  auto end = read_frame(b_reader);
  ASSERT_TRUE(end.has_value()) << end.error().message();
  EXPECT_FALSE(end->has_value());
}

// A peer that follows the protocol with its own HandshakeState, so it can send payloads.
void honest_peer(ByteStream& stream, HandshakeRole role, std::vector<std::size_t> payload_sizes) {
  // The key is new on each call, so this peer never shares an identity with our side.
  auto key = noise::KeyPair::generate();
  ASSERT_TRUE(key.has_value());
  auto state = noise::HandshakeState::create({.role = role, .static_key = *key});
  ASSERT_TRUE(state.has_value());
  std::size_t next_payload = 0;
  while (!state->is_finished()) {
    if (state->is_write_turn()) {
      // Sizes are used up by this side's own writes only, and later messages get an empty payload.
      // An initiator writes the first and third messages, so {4064, 4032} fills exactly those two.
      const std::size_t size = next_payload < payload_sizes.size() ? payload_sizes[next_payload++] : 0;
      auto message = state->write_message(pattern(size, 9));
      ASSERT_TRUE(message.has_value());
      // Same framing as noise_handshake: two length bytes, highest first, so 4096 goes out as 10
      // 00.
      const std::array<std::uint8_t, 2> length = {static_cast<std::uint8_t>(message->size() >> 8),
                                                  static_cast<std::uint8_t>(message->size())};
      ASSERT_TRUE(write_all(stream, length).has_value());
      ASSERT_TRUE(write_all(stream, *message).has_value());
    } else {
      std::array<std::uint8_t, 2> length{};
      ASSERT_TRUE(read_exact(stream, length).has_value());
      // The shift binds tighter than the OR, so the bytes 00 60 make a buffer of 96 bytes for
      // read_exact to fill.
      std::vector<std::uint8_t> message(std::size_t{length[0]} << 8 | length[1]);
      ASSERT_TRUE(read_exact(stream, message).has_value());
      ASSERT_TRUE(state->read_message(message).has_value());
    }
  }
}

// Shows that the limit is inclusive; the table below has 4097 as the first refused length. The
// peer thread is declared after the sockets, so it is joined before they are destroyed.
TEST(NoiseHandshakeOverSocket, PayloadsOfAPeerAreIgnoredUpToTheMessageLimit) {
  // 32 + 4064 and 64 + 4032: both messages of the initiator are exactly 4096 bytes.
  SocketPair sockets;
  std::jthread peer([&] { honest_peer(*sockets.b, HandshakeRole::Initiator, {4064, 4032}); });
  auto outcome = noise_handshake(*sockets.a, make_identity("us"), HandshakeRole::Responder);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
}

// Lets the table spell out raw bytes. A constant above 255 in the braces is a narrowing error at
// compile time.
std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> list) {
  return list;
}

// One row of the failure table. The name becomes part of the test name, so it must be unique and
// made of letters, digits or underscores.
struct FailureCase {
  const char* name;
  // The role of the side under test; the peer function has to play the opposite one.
  HandshakeRole our_role;
  // Plays the other end; it runs on its own thread and may return early.
  std::function<void(SocketStream& peer, const DeviceIdentity& ours)> peer;
  NetErrorKind kind;
  // Compared with the whole message, so a change of wording in the error text needs a change here.
  std::string text;
};

class NoiseHandshakeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NoiseHandshakeFailure, EndsWithTheExpectedError) {
  const FailureCase& c = GetParam();
  SocketPair sockets;
  const DeviceIdentity ours = make_identity("ours");
  // The lambda captures by reference, which holds because the thread is joined before the sockets
  // and the identity go away.
  std::jthread peer([&] { c.peer(*sockets.b, ours); });
  auto outcome = noise_handshake(*sockets.a, ours, c.our_role);
  // Unblocks a peer still waiting for us.
  sockets.a->shutdown();
  peer.join();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().kind(), c.kind);
  EXPECT_EQ(outcome.error().message(), c.text);
}

// Reads our first message (2 + 32 bytes) as a responder would.
void take_first_message(SocketStream& peer) {
  std::array<std::uint8_t, 34> first{};
  ASSERT_TRUE(read_exact(peer, first).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NoiseHandshakeFailure,
    ::testing::Values(
        FailureCase{"LengthOverTheLimit", HandshakeRole::Responder,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      // 0x1001 is 4097, one over the limit. No body follows and the socket stays
                      // open, so the refusal has to come from the prefix alone.
                      peer.send_raw(bytes({0x10, 0x01}));
                    },
                    NetErrorKind::Handshake,
                    "handshake failed: peer announced a 4097 byte message, over the 4096 byte limit"},
        FailureCase{"LargestLengthPrefix", HandshakeRole::Responder,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      peer.send_raw(bytes({0xff, 0xff}));
                    },
                    NetErrorKind::Handshake,
                    "handshake failed: peer announced a 65535 byte message, over the 4096 byte limit"},
        FailureCase{"ZeroLength", HandshakeRole::Responder,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      // A zero length passes the limit check and fails one step later, since the
                      // first message needs at least a 32-byte key.
                      peer.send_raw(bytes({0, 0}));
                    },
                    NetErrorKind::Handshake, "handshake failed: peer handshake message rejected: message too short"},
        FailureCase{"GarbageSecondMessage", HandshakeRole::Initiator,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      take_first_message(peer);
                      // 96 is the correct size of the second message, so the length is accepted.
                      // The first 32 bytes are taken as the ephemeral key, and the random bytes
                      // after them fail to decrypt.
                      auto message = pattern(96, 5);
                      message.insert(message.begin(), {0, 96});
                      peer.send_raw(message);
                    },
                    NetErrorKind::Handshake, "handshake failed: peer handshake message rejected: decryption failed"},
        FailureCase{"ClosedAfterTheFirstMessage", HandshakeRole::Initiator,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      // Taking our message first puts the failure at the read of the second
                      // message, not at our own write.
                      take_first_message(peer);
                      peer.shutdown();
                    },
                    NetErrorKind::Io, "i/o error: failed to fill whole buffer"},
        FailureCase{"ClosedInsideALengthPrefix", HandshakeRole::Responder,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      // Only one of the two prefix bytes arrives before the end.
                      peer.send_raw(bytes({0}));
                      peer.shutdown();
                    },
                    NetErrorKind::Io, "i/o error: failed to fill whole buffer"},
        FailureCase{"ClosedInsideAMessage", HandshakeRole::Responder,
                    [](SocketStream& peer, const DeviceIdentity&) {
                      // Announces 32 bytes and delivers three, so the read of the body ends 29
                      // bytes short.
                      peer.send_raw(bytes({0, 32, 1, 2, 3}));
                      peer.shutdown();
                    },
                    NetErrorKind::Io, "i/o error: failed to fill whole buffer"},
        FailureCase{"PeerWithOurOwnIdentity", HandshakeRole::Initiator,
                    [](SocketStream& peer, const DeviceIdentity& ours) {
                      // The peer really holds the private key, so the cryptography succeeds and
                      // only the comparison with our own identity can refuse it. The peer's own
                      // result does not matter and is dropped.
                      const DeviceIdentity copy = ours;
                      (void)noise_handshake(peer, copy, HandshakeRole::Responder);
                    },
                    NetErrorKind::AuthenticationFailed,
                    "the peer failed authentication: the peer presented this machine's own identity key"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brindlepot::net
