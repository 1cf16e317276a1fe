/*
 * Drives two HandshakeState objects against each other in memory, handing each message over as a
 * plain vector with no socket or length prefix. The fixture holds one initiator and one responder,
 * and its helpers write, read or run the whole exchange of three messages. Tests then compare what
 * the two sides derived, or damage or reorder a step and check the error code. Where a failure is
 * meant to be final, a second call must return HandshakeAborted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/noise/handshake_state.h"
#include "net/identity/pairing_code.h"

namespace brindlepot::net::noise {
namespace {

using Code = NoiseError::Code;
using Message = std::vector<std::uint8_t>;

// On failure this records the error and returns an empty pair, so the fixture members can still be
// initialised.
KeyPair fresh_key() {
  auto key = KeyPair::generate();
  EXPECT_TRUE(key.has_value());
  return key.value_or(KeyPair{});
}

// Both sides must be given the same prologue, or the second message fails to decrypt. If create
// fails, value() throws and ends the test.
HandshakeState make_state(HandshakeRole role, const KeyPair& key, std::vector<std::uint8_t> prologue = {}) {
  auto state = HandshakeState::create({.role = role, .static_key = key, .prologue = std::move(prologue)});
  EXPECT_TRUE(state.has_value());
  return std::move(state.value());
}

// Two devices with their own static keys, as the link sets them up: empty prologue, empty payloads.
class NoiseHandshake : public ::testing::Test {
 protected:
  // The keys must stay declared before the states, because members are initialised in declaration
  // order and the states use the keys. GoogleTest builds a new fixture for each test, so no state
  // carries over.
  KeyPair initiator_key = fresh_key();
  KeyPair responder_key = fresh_key();
  HandshakeState initiator = make_state(HandshakeRole::Initiator, initiator_key);
  HandshakeState responder = make_state(HandshakeRole::Responder, responder_key);

  // Writes one message from sender and returns it before the receiver sees it.
  static Message write(HandshakeState& sender, std::vector<std::uint8_t> payload = {}) {
    auto message = sender.write_message(payload);
    // The streamed text is evaluated only when the check fails, so error() is not called on a
    // successful result.
    EXPECT_TRUE(message.has_value()) << message.error().message();
    return message.value_or(Message{});
  }

  // Drops the decrypted payload; tests that care about it call read_message themselves.
  static void read(HandshakeState& receiver, const Message& message) {
    auto payload = receiver.read_message(message);
    EXPECT_TRUE(payload.has_value()) << payload.error().message();
  }

  // Returns the size of each message in order. It starts from the current state of both sides, so
  // it also works after calls that were refused without effect.
  std::vector<std::size_t> run_to_end() {
    std::vector<std::size_t> sizes;
    while (!initiator.is_finished() || !responder.is_finished()) {
      // The initiator's turn flag alone decides both roles, so sender and receiver are always
      // opposite sides.
      HandshakeState& sender = initiator.is_write_turn() ? initiator : responder;
      HandshakeState& receiver = initiator.is_write_turn() ? responder : initiator;
      const Message message = write(sender);
      read(receiver, message);
      sizes.push_back(message.size());
      // Stops a handshake that never finishes one message past kMessageCount; the caller then sees
      // a list that is too long instead of a hang.
      if (sizes.size() > HandshakeState::kMessageCount) break;
    }
    return sizes;
  }
};

TEST_F(NoiseHandshake, BothSidesAgreeOnHashKeysAndPeers) {
  // First an ephemeral key of 32 bytes. Then 32 + 48 + 16: another ephemeral key, the static key
  // with its 16-byte tag, and the tag of the empty payload. Last 48 + 16: the initiator's static
  // key and a payload tag.
  EXPECT_EQ(run_to_end(), (std::vector<std::size_t>{32, 96, 64}));
  EXPECT_EQ(initiator.handshake_hash(), responder.handshake_hash());
  EXPECT_EQ(sas_code(initiator.handshake_hash()), sas_code(responder.handshake_hash()));
  // Neither side was given the other's static key at setup; each learned it from the messages.
  EXPECT_EQ(initiator.remote_static_public_key(), responder_key.public_key);
  EXPECT_EQ(responder.remote_static_public_key(), initiator_key.public_key);

  // Each name says where that side's sealed data goes: to_responder belongs to the initiator and
  // also opens what the responder sends.
  const auto to_responder = initiator.split();
  const auto to_initiator = responder.split();
  ASSERT_TRUE(to_responder.has_value());
  ASSERT_TRUE(to_initiator.has_value());
  const Message hello = {'h', 'i'};
  for (std::uint64_t nonce : {0u, 1u}) {
    const auto sealed = to_responder->encrypt(nonce, hello);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(to_initiator->decrypt(nonce, *sealed), hello);
    // The directions use different keys: a side cannot open what it sent itself.
    EXPECT_FALSE(to_responder->decrypt(nonce, *sealed).has_value());
    const auto answer = to_initiator->encrypt(nonce, hello);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(to_responder->decrypt(nonce, *answer), hello);
    // Nonce and plaintext are equal here, so different output means different keys for the two
    // directions.
    EXPECT_NE(*answer, *sealed);
  }
}

TEST_F(NoiseHandshake, EveryHandshakeYieldsAFreshHash) {
  run_to_end();
  // The static keys are those of the first handshake, so only the new ephemeral keys can change
  // the hash.
  HandshakeState again_initiator = make_state(HandshakeRole::Initiator, initiator_key);
  HandshakeState again_responder = make_state(HandshakeRole::Responder, responder_key);
  read(again_responder, write(again_initiator));
  read(again_initiator, write(again_responder));
  read(again_responder, write(again_initiator));
  EXPECT_NE(again_initiator.handshake_hash(), initiator.handshake_hash());
  EXPECT_NE(sas_code(again_initiator.handshake_hash()), sas_code(initiator.handshake_hash()));
}

TEST_F(NoiseHandshake, PayloadsTravelWithTheMessages) {
  const Message payload(4096, 0x5a);
  const Message first = write(initiator, payload);
  // A payload adds just its own length, because the later messages already count a tag for an
  // empty one: 4128, 4192 and 4160 bytes. All three are over the 4096-byte limit of
  // noise_handshake, which HandshakeState itself does not apply.
  EXPECT_EQ(first.size(), 32 + payload.size());
  EXPECT_EQ(responder.read_message(first), payload);
  const Message second = write(responder, payload);
  EXPECT_EQ(second.size(), 96 + payload.size());
  EXPECT_EQ(initiator.read_message(second), payload);
  const Message third = write(initiator, payload);
  EXPECT_EQ(third.size(), 64 + payload.size());
  EXPECT_EQ(responder.read_message(third), payload);
  EXPECT_EQ(initiator.handshake_hash(), responder.handshake_hash());
}

TEST_F(NoiseHandshake, CallsOutOfOrderAreRefusedWithoutHarm) {
  EXPECT_EQ(responder.write_message({}).error(), Code::OutOfTurn);
  EXPECT_EQ(initiator.read_message(Message(32)).error(), Code::OutOfTurn);
  EXPECT_EQ(initiator.split().error(), Code::HandshakeNotFinished);
  // An oversized payload is refused before it changes anything, so the initiator can still write
  // its first message afterwards.
  EXPECT_EQ(initiator.write_message(Message(kMaxPlaintextBytes + 1)).error(), Code::MessageTooLong);

  // The full run after four refused calls is the proof that none of them altered a state.
  EXPECT_EQ(run_to_end().size(), 3u);
  EXPECT_EQ(initiator.handshake_hash(), responder.handshake_hash());
  EXPECT_EQ(initiator.write_message({}).error(), Code::HandshakeFinished);
  EXPECT_EQ(responder.read_message(Message(64)).error(), Code::HandshakeFinished);
}

// Whatever goes wrong inside a message, the side that saw it refuses to go on.
TEST_F(NoiseHandshake, DamagedMessagesAbortTheReader) {
  struct Case {
    const char* name;
    int message;  // which of the three messages is damaged
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)(Message&);
    Code expected;
  };
  // Offset 40 in the second message lies 8 bytes into the encrypted static key, which follows the
  // 32-byte ephemeral key. Cutting there is too short, while flipping a bit there breaks the tag.
  // In the third message, 48 bytes keep the whole static key and lose only the payload tag.
  const Case cases[] = {
      {"empty first message", 0, [](Message& m) { m.clear(); }, Code::MessageTooShort},
      {"second message cut inside its static key", 1, [](Message& m) { m.resize(40); },
       Code::MessageTooShort},
      {"flipped bit in the encrypted static key", 1, [](Message& m) { m[40] ^= 1; }, Code::DecryptionFailed},
      {"flipped bit in the final tag", 2, [](Message& m) { m.back() ^= 0x80; }, Code::DecryptionFailed},
      {"third message without its payload tag", 2, [](Message& m) { m.resize(48); }, Code::MessageTooShort},
      {"over the Noise message limit", 2, [](Message& m) { m.resize(kMaxMessageBytes + 1); },
       Code::MessageTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandshakeState side_i = make_state(HandshakeRole::Initiator, initiator_key);
    HandshakeState side_r = make_state(HandshakeRole::Responder, responder_key);
    for (int index = 0; index < 3; ++index) {
      // Messages 0 and 2 come from the initiator, message 1 from the responder.
      HandshakeState& sender = index % 2 == 0 ? side_i : side_r;
      HandshakeState& receiver = index % 2 == 0 ? side_r : side_i;
      Message message = write(sender);
      if (index != c.message) {
        read(receiver, message);
        continue;
      }
      c.damage(message);
      // The first read names the cause. After that even split reports the abort, not
      // HandshakeNotFinished as it would for a handshake still under way.
      EXPECT_EQ(receiver.read_message(message).error(), c.expected);
      EXPECT_EQ(receiver.read_message(message).error(), Code::HandshakeAborted);
      EXPECT_EQ(receiver.split().error(), Code::HandshakeAborted);
      break;
    }
  }
}

TEST_F(NoiseHandshake, DifferentProloguesNeverAgree) {
  HandshakeState other = make_state(HandshakeRole::Responder, responder_key, {'v', '2'});
  // The first message carries nothing encrypted, so the mismatch goes unnoticed here. It shows at
  // the second message, the first one with tags bound to the prologue.
  read(other, write(initiator));
  EXPECT_EQ(initiator.read_message(write(other)).error(), Code::DecryptionFailed);
}

// An all-zero ephemeral key would make the key agreement a constant anyone knows.
TEST_F(NoiseHandshake, LowOrderEphemeralKeyIsRefused) {
  const Message zero_key(32, 0);
  // Reading only takes the key in, so this succeeds. The key agreement runs when the responder
  // writes its answer, and the error appears there.
  read(responder, zero_key);
  EXPECT_EQ(responder.write_message({}).error(), Code::KeyAgreementFailed);
  EXPECT_EQ(responder.write_message({}).error(), Code::HandshakeAborted);
}

TEST(NoiseHandshakeSetup, StaticPublicKeyMustBelongToThePrivateKey) {
  KeyPair key = fresh_key();
  // One flipped bit is enough: create has to notice that the two halves do not match, before any
  // message is exchanged.
  key.public_key[0] ^= 1;
  const auto state = HandshakeState::create({.role = HandshakeRole::Initiator, .static_key = key});
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error(), Code::InvalidKey);
}

}  // namespace
}  // namespace brindlepot::net::noise
