/*
 * Runs one side of the three-message handshake by walking a fixed token table. write_message and
 * read_message take the same tokens in the same order, so both peers feed identical bytes and
 * shared secrets into symmetric_. next_message_ selects the token list and decides whose turn it
 * is, while aborted_ is raised for the length of each message and lowered on success, so an error
 * return midway leaves the object refusing further use. Once the last message is done, split turns
 * the final symmetric state into transport ciphers.
 */
#include "net/noise/handshake_state.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brindlepot::net::noise {
namespace {

std::unexpected<NoiseError> fail(NoiseError::Code code) { return std::unexpected(NoiseError(code)); }

}  // namespace

std::expected<HandshakeState, NoiseError> HandshakeState::create(HandshakeConfig config) {
  if (!crypto_available()) return fail(NoiseError::Code::UnsupportedAlgorithm);
  auto static_key = DhKey::load(config.static_key.private_key);
  if (!static_key) return std::unexpected(static_key.error());
  if (static_key->public_key() != config.static_key.public_key) return fail(NoiseError::Code::InvalidKey);
  return HandshakeState(std::move(config), std::move(*static_key));
}

HandshakeState::HandshakeState(HandshakeConfig config, DhKey static_key)
    : role_(config.role),
      static_key_(std::move(static_key)),
      fixed_ephemeral_key_(std::move(config.fixed_ephemeral_key)),
      symmetric_(kProtocolName) {
  // Must precede the first message. A differing prologue goes unnoticed in message 0, which
  // carries no tag, and surfaces as DecryptionFailed when the initiator opens the sealed static
  // key in message 1.
  symmetric_.mix_hash(config.prologue);
}

// The index is not range-checked here: callers pass next_message_ after check_turn has ruled out a
// finished handshake, which keeps it at 0 to 2.
std::span<const HandshakeState::Token> HandshakeState::tokens_of(std::size_t message) {
  static constexpr Token kMessage0[] = {Token::E};
  static constexpr Token kMessage1[] = {Token::E, Token::EE, Token::S, Token::ES};
  static constexpr Token kMessage2[] = {Token::S, Token::SE};
  static constexpr std::array<std::span<const Token>, kMessageCount> kPattern = {kMessage0, kMessage1,
                                                                                 kMessage2};
  return kPattern[message];
}

// Even messages belong to the initiator. For a responder at message 1 both comparisons are false,
// hence equal, so it is its turn to write.
bool HandshakeState::is_write_turn() const {
  const bool initiator_turn = next_message_ % 2 == 0;
  return !is_finished() && initiator_turn == (role_ == HandshakeRole::Initiator);
}

std::expected<void, NoiseError> HandshakeState::check_turn(bool writing) const {
  if (aborted_) return fail(NoiseError::Code::HandshakeAborted);
  if (is_finished()) return fail(NoiseError::Code::HandshakeFinished);
  if (is_write_turn() != writing) return fail(NoiseError::Code::OutOfTurn);
  return {};
}

// Both sides reach the same secret from opposite halves: for ES the initiator combines its
// ephemeral with remote_static_, the responder static_key_ with remote_ephemeral_.
std::expected<SecretKey, NoiseError> HandshakeState::dh_for(Token token) const {
  const bool initiator = role_ == HandshakeRole::Initiator;
  // EE pairs both ephemerals; ES is the initiator's ephemeral with the responder's static key,
  // SE the initiator's static key with the responder's ephemeral.
  bool local_ephemeral = true;
  bool remote_ephemeral = true;
  if (token == Token::ES) {
    local_ephemeral = initiator;
    remote_ephemeral = !initiator;
  } else if (token == Token::SE) {
    local_ephemeral = !initiator;
    remote_ephemeral = initiator;
  }
  const DhKey* local = local_ephemeral ? (ephemeral_ ? &*ephemeral_ : nullptr) : &static_key_;
  const std::optional<PublicKey>& remote = remote_ephemeral ? remote_ephemeral_ : remote_static_;
  if (local == nullptr || !remote) return fail(NoiseError::Code::InvalidKey);
  return local->agree(*remote);
}

std::expected<std::vector<std::uint8_t>, NoiseError> HandshakeState::write_message(Bytes payload) {
  if (auto turn = check_turn(true); !turn) return std::unexpected(turn.error());
  if (payload.size() > kMaxPlaintextBytes) return fail(NoiseError::Code::MessageTooLong);

  // Tokens change the hash and keys as they go and nothing rolls them back, so every early return
  // below has to leave this flag set.
  aborted_ = true;  // until the whole message is built
  std::vector<std::uint8_t> out;
  for (const Token token : tokens_of(next_message_)) {
    if (token == Token::E) {
      auto ephemeral = fixed_ephemeral_key_ ? DhKey::load(*fixed_ephemeral_key_) : DhKey::generate();
      if (!ephemeral) return std::unexpected(ephemeral.error());
      ephemeral_ = std::move(*ephemeral);
      const PublicKey& public_key = ephemeral_->public_key();
      out.insert(out.end(), public_key.begin(), public_key.end());
      symmetric_.mix_hash(public_key);
    } else if (token == Token::S) {
      // An earlier ee has already keyed the cipher, so the static key travels encrypted: 32 bytes
      // plus a 16-byte tag.
      if (auto sealed = symmetric_.encrypt_and_hash(static_key_.public_key(), out); !sealed) {
        return std::unexpected(sealed.error());
      }
    } else {
      auto shared = dh_for(token);
      if (!shared) return std::unexpected(shared.error());
      symmetric_.mix_key(shared->bytes());
    }
  }
  // Runs for an empty payload too, adding a bare tag once a key exists. Message 1 is then 32 + 48
  // + 16 = 96 bytes.
  if (auto sealed = symmetric_.encrypt_and_hash(payload, out); !sealed)
    return std::unexpected(sealed.error());
  if (out.size() > kMaxMessageBytes) return fail(NoiseError::Code::MessageTooLong);
  ++next_message_;
  aborted_ = false;
  return out;
}

std::expected<std::vector<std::uint8_t>, NoiseError> HandshakeState::read_message(Bytes message) {
  if (auto turn = check_turn(false); !turn) return std::unexpected(turn.error());

  aborted_ = true;  // until the whole message is accepted
  if (message.size() > kMaxMessageBytes) return fail(NoiseError::Code::MessageTooLong);
  for (const Token token : tokens_of(next_message_)) {
    if (token == Token::E) {
      if (message.size() < kKeyBytes) return fail(NoiseError::Code::MessageTooShort);
      PublicKey key{};
      std::copy_n(message.begin(), kKeyBytes, key.begin());
      message = message.subspan(kKeyBytes);
      remote_ephemeral_ = key;
      symmetric_.mix_hash(key);
    } else if (token == Token::S) {
      // Has to mirror what encrypt_and_hash appended: 48 bytes with a key, 32 without.
      const std::size_t length = kKeyBytes + (symmetric_.has_key() ? kTagBytes : 0);
      if (message.size() < length) return fail(NoiseError::Code::MessageTooShort);
      auto key = symmetric_.decrypt_and_hash(message.first(length));
      if (!key) return std::unexpected(key.error());
      message = message.subspan(length);
      // Set before the payload below is verified, so it can hold a value even when this read
      // fails.
      remote_static_.emplace();
      std::copy_n(key->begin(), kKeyBytes, remote_static_->begin());
    } else {
      auto shared = dh_for(token);
      if (!shared) return std::unexpected(shared.error());
      symmetric_.mix_key(shared->bytes());
    }
  }
  // Whatever the tokens left over is the payload; its tag also covers the hash of everything
  // exchanged so far.
  auto payload = symmetric_.decrypt_and_hash(message);
  if (!payload) return std::unexpected(payload.error());
  ++next_message_;
  aborted_ = false;
  return payload;
}

// Changes no state, so repeated calls derive the same two keys; use one TransportState per
// handshake.
std::expected<TransportState, NoiseError> HandshakeState::split() const {
  if (aborted_) return fail(NoiseError::Code::HandshakeAborted);
  if (!is_finished()) return fail(NoiseError::Code::HandshakeNotFinished);
  auto [initiator_to_responder, responder_to_initiator] = symmetric_.split();
  if (role_ == HandshakeRole::Initiator) {
    return TransportState(std::move(initiator_to_responder), std::move(responder_to_initiator));
  }
  return TransportState(std::move(responder_to_initiator), std::move(initiator_to_responder));
}

}  // namespace brindlepot::net::noise
