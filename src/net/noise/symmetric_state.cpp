/*
 * Keeps the running hash, chaining key and cipher that tie the handshake steps together. Each
 * mix_key replaces the chaining key and cipher, and each sealed or opened field is bound to the
 * hash so far, then mixed into it, so peers must make matching calls in the same order.
 */
#include "net/noise/symmetric_state.h"

#include <algorithm>

namespace brindlepot::net::noise {
namespace {

Bytes as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

SymmetricState::SymmetricState(std::string_view protocol_name) {
  // The 33-byte name HandshakeState passes exceeds 32, so it takes the hashing branch.
  if (protocol_name.size() <= kHashBytes) {
    std::copy(protocol_name.begin(), protocol_name.end(), hash_.begin());
  } else {
    hash_ = blake2s({as_bytes(protocol_name)});
  }
  chaining_key_ = SecretKey(std::span<const std::uint8_t, kKeyBytes>(hash_));
}

void SymmetricState::mix_hash(Bytes data) { hash_ = blake2s({hash_, data}); }

void SymmetricState::mix_key(Bytes input_key_material) {
  auto [chaining_key, cipher_key] = noise_hkdf(chaining_key_, input_key_material);
  chaining_key_ = std::move(chaining_key);
  cipher_ = CipherState(std::move(cipher_key));
}

std::expected<void, NoiseError> SymmetricState::encrypt_and_hash(Bytes plaintext,
                                                                 std::vector<std::uint8_t>& out) {
  auto ciphertext = cipher_.encrypt_with_ad(hash_, plaintext);
  if (!ciphertext) return std::unexpected(ciphertext.error());
  // Mixed in after sealing, because the receiver needs the previous hash as associated data to
  // open this ciphertext.
  mix_hash(*ciphertext);
  out.insert(out.end(), ciphertext->begin(), ciphertext->end());
  return {};
}

std::expected<std::vector<std::uint8_t>, NoiseError> SymmetricState::decrypt_and_hash(Bytes ciphertext) {
  auto plaintext = cipher_.decrypt_with_ad(hash_, ciphertext);
  // A failed open leaves the hash as it was.
  if (plaintext) mix_hash(ciphertext);
  return plaintext;
}

std::pair<CipherState, CipherState> SymmetricState::split() const {
  auto [first, second] = noise_hkdf(chaining_key_, {});
  return {CipherState(std::move(first)), CipherState(std::move(second))};
}

}  // namespace brindlepot::net::noise
