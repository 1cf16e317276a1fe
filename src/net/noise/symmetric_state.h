#pragma once

#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "net/noise/cipher_state.h"
#include "net/noise/crypto_primitives.h"

namespace brindlepot::net::noise {

// The Noise SymmetricState: chaining key, handshake hash and the handshake's cipher state.
class SymmetricState {
 public:
  explicit SymmetricState(std::string_view protocol_name);

  void mix_hash(Bytes data);
  void mix_key(Bytes input_key_material);
  // Appends the (possibly encrypted) plaintext to out and mixes it into the hash.
  std::expected<void, NoiseError> encrypt_and_hash(Bytes plaintext, std::vector<std::uint8_t>& out);
  std::expected<std::vector<std::uint8_t>, NoiseError> decrypt_and_hash(Bytes ciphertext);
  // The initiator-to-responder cipher first, then the responder-to-initiator one.
  std::pair<CipherState, CipherState> split() const;

  bool has_key() const { return cipher_.has_key(); }
  const Hash& handshake_hash() const { return hash_; }

 private:
  SecretKey chaining_key_;
  Hash hash_{};
  CipherState cipher_;
};

}  // namespace brindlepot::net::noise
