/*
 * Replays published Noise XX vectors through two HandshakeState objects and compares the bytes
 * they produce. For each vector of the supported protocol, an initiator and a responder are built
 * from the vector's keys, take turns through the handshake and must agree on its hash. Both are
 * then split into transport states, which carry the remaining messages under nonces that the test
 * counts. Each message builds on the ones before it, so they have to run in file order, and a call
 * that gives no result ends the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/noise/handshake_state.h"
#include "net/noise/noise_test_util.h"

namespace brindlepot::net::noise {
namespace {

using test::from_hex;

// Derives the public half from the private key. ASSERT cannot be used in a function that returns a
// value, so a bad key is recorded as a failure and a default one is used to let the function
// return.
KeyPair key_pair(const std::string& private_hex) {
  const auto key = SecretKey::from_bytes(from_hex(private_hex));
  EXPECT_TRUE(key.has_value());
  auto pair = KeyPair::from_private_key(key.value_or(SecretKey{}));
  EXPECT_TRUE(pair.has_value());
  return pair.value_or(KeyPair{});
}

// `prefix` picks one side's fields: "init" reads init_static, init_prologue and init_ephemeral. An
// ephemeral key is normally fresh for each handshake; fixing it is what makes the output
// repeatable.
HandshakeState make_side(HandshakeRole role, const nlohmann::json& vector, const std::string& prefix) {
  auto state = HandshakeState::create({
      .role = role,
      .static_key = key_pair(vector.at(prefix + "_static")),
      .prologue = from_hex(vector.at(prefix + "_prologue").get<std::string>()),
      .fixed_ephemeral_key =
          SecretKey::from_bytes(from_hex(vector.at(prefix + "_ephemeral").get<std::string>())),
  });
  EXPECT_TRUE(state.has_value());
  return std::move(state.value());
}

// Published vectors fix both sides' keys, so every byte of every message must match.
TEST(NoiseVectors, PublishedXxVectorsReproduceEveryMessage) {
  const nlohmann::json file = test::load_testdata("noise-xx-25519-chachapoly-blake2s.json");
  ASSERT_TRUE(file.is_object());
  int checked = 0;
  for (const nlohmann::json& vector : file.at("vectors")) {
    // Vectors for other protocols are passed over. The count is checked at the end, because a file
    // without a match would otherwise pass with nothing tested.
    if (vector.at("protocol_name") != HandshakeState::kProtocolName) continue;
    ++checked;
    HandshakeState initiator = make_side(HandshakeRole::Initiator, vector, "init");
    HandshakeState responder = make_side(HandshakeRole::Responder, vector, "resp");
    const nlohmann::json& messages = vector.at("messages");
    // Strictly more messages than the handshake needs, so that at least one transport message is
    // checked too.
    ASSERT_GT(messages.size(), HandshakeState::kMessageCount);

    // Lives outside the loop because the transport phase carries on from where the handshake
    // stops.
    std::size_t index = 0;
    for (; index < HandshakeState::kMessageCount; ++index) {
      SCOPED_TRACE(index);
      // The initiator speaks first and the sides alternate, so the three XX messages go initiator,
      // responder, initiator, and the first transport message, index 3, comes from the responder.
      const bool from_initiator = index % 2 == 0;
      HandshakeState& sender = from_initiator ? initiator : responder;
      HandshakeState& receiver = from_initiator ? responder : initiator;
      const auto payload = from_hex(messages[index].at("payload").get<std::string>());
      const auto written = sender.write_message(payload);
      ASSERT_TRUE(written.has_value()) << written.error().message();
      EXPECT_EQ(*written, from_hex(messages[index].at("ciphertext").get<std::string>()));
      const auto read = receiver.read_message(*written);
      ASSERT_TRUE(read.has_value()) << read.error().message();
      EXPECT_EQ(*read, payload);
    }
    ASSERT_TRUE(initiator.is_finished());
    ASSERT_TRUE(responder.is_finished());
    const auto expected_hash = from_hex(vector.at("handshake_hash").get<std::string>());
    EXPECT_EQ(std::vector<std::uint8_t>(initiator.handshake_hash().begin(), initiator.handshake_hash().end()),
              expected_hash);
    EXPECT_EQ(responder.handshake_hash(), initiator.handshake_hash());

    // Each side derives its own pair of directional keys; the messages below open only if one
    // side's sending key is the other's receiving key.
    const auto initiator_transport = initiator.split();
    const auto responder_transport = responder.split();
    ASSERT_TRUE(initiator_transport.has_value());
    ASSERT_TRUE(responder_transport.has_value());
    // Each direction counts its own nonces from 0, as the chunk stream will.
    std::uint64_t initiator_sent = 0;
    std::uint64_t responder_sent = 0;
    for (; index < messages.size(); ++index) {
      SCOPED_TRACE(index);
      const bool from_initiator = index % 2 == 0;
      const TransportState& sender = from_initiator ? *initiator_transport : *responder_transport;
      const TransportState& receiver = from_initiator ? *responder_transport : *initiator_transport;
      // A reference, so the increment at the end moves only the sending direction's counter:
      // messages 3, 4 and 5 use nonces 0, 0 and 1.
      std::uint64_t& nonce = from_initiator ? initiator_sent : responder_sent;
      const auto payload = from_hex(messages[index].at("payload").get<std::string>());
      const auto sealed = sender.encrypt(nonce, payload);
      ASSERT_TRUE(sealed.has_value());
      EXPECT_EQ(*sealed, from_hex(messages[index].at("ciphertext").get<std::string>()));
      const auto opened = receiver.decrypt(nonce, *sealed);
      ASSERT_TRUE(opened.has_value());
      EXPECT_EQ(*opened, payload);
      ++nonce;
    }
  }
  EXPECT_GT(checked, 0) << "no vector for " << HandshakeState::kProtocolName;
}

}  // namespace
}  // namespace brindlepot::net::noise
