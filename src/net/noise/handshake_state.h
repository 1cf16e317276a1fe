#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/noise/crypto_primitives.h"
#include "net/noise/noise_error.h"
#include "net/noise/symmetric_state.h"
#include "net/noise/transport_state.h"

namespace brindlepot::net::noise {

// `Initiator` dialed the connection, `Responder` accepted it.
enum class HandshakeRole : std::uint8_t { Initiator, Responder };

struct HandshakeConfig {
  HandshakeRole role = HandshakeRole::Initiator;
  KeyPair static_key{};
  // Mixed into the handshake hash even when empty; both sides must use the same bytes.
  std::vector<std::uint8_t> prologue{};
  // Tests only: published vectors fix the ephemeral key. Left empty, a fresh one is drawn from
  // the system's random generator for every handshake.
  std::optional<SecretKey> fixed_ephemeral_key{};
};

// One side of a Noise_XX_25519_ChaChaPoly_BLAKE2s handshake (Noise revision 34):
//   -> e
//   <- e, ee, s, es
//   -> s, se
// The caller alternates write_message and read_message as is_write_turn() says until
// is_finished(), then takes the transport keys with split(). Any failure while writing or
// reading aborts the handshake for good; only calls refused before they touch the state
// (out of turn, a payload too large to fit) leave it usable.
class HandshakeState {
 public:
  static constexpr std::string_view kProtocolName = "Noise_XX_25519_ChaChaPoly_BLAKE2s";
  static constexpr std::size_t kMessageCount = 3;

  // Fails with UnsupportedAlgorithm when the crypto library lacks a primitive and with
  // InvalidKey when a private key is unusable or the static public key does not belong to it.
  static std::expected<HandshakeState, NoiseError> create(HandshakeConfig config);

  // Move-only, like its cipher state.
  HandshakeState(const HandshakeState&) = delete;
  HandshakeState& operator=(const HandshakeState&) = delete;
  HandshakeState(HandshakeState&&) noexcept = default;
  HandshakeState& operator=(HandshakeState&&) noexcept = default;

  // The next handshake message, carrying payload (encrypted once a key exists).
  std::expected<std::vector<std::uint8_t>, NoiseError> write_message(Bytes payload);
  // Processes the peer's next message and returns its payload.
  std::expected<std::vector<std::uint8_t>, NoiseError> read_message(Bytes message);

  // Transport ciphers for this side: sending with the first Split key on the initiator and the
  // second on the responder.
  std::expected<TransportState, NoiseError> split() const;

  HandshakeRole role() const { return role_; }
  bool is_finished() const { return next_message_ == kMessageCount; }
  bool is_write_turn() const;
  const PublicKey& local_static_public_key() const { return static_key_.public_key(); }
  // Known once the peer's "s" token has been read.
  const std::optional<PublicKey>& remote_static_public_key() const { return remote_static_; }
  // Equal on both sides once the handshake is finished.
  const Hash& handshake_hash() const { return symmetric_.handshake_hash(); }

 private:
  enum class Token : std::uint8_t { E, S, EE, ES, SE };

  HandshakeState(HandshakeConfig config, DhKey static_key);

  static std::span<const Token> tokens_of(std::size_t message);
  std::expected<void, NoiseError> check_turn(bool writing) const;
  std::expected<SecretKey, NoiseError> dh_for(Token token) const;

  HandshakeRole role_;
  DhKey static_key_;
  std::optional<SecretKey> fixed_ephemeral_key_;
  std::optional<DhKey> ephemeral_;
  std::optional<PublicKey> remote_ephemeral_;
  std::optional<PublicKey> remote_static_;
  SymmetricState symmetric_;
  std::size_t next_message_ = 0;
  bool aborted_ = false;
};

}  // namespace brindlepot::net::noise
