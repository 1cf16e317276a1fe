#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "net/noise/cipher_state.h"

namespace brindlepot::net::noise {

// The two cipher states a finished handshake yields, one per direction, used with nonces the
// caller counts. Every method is const and keeps no state, so one value can be shared by a
// reading and a writing thread without a lock.
class TransportState {
 public:
  TransportState(CipherState send, CipherState receive)
      : send_(std::move(send)), receive_(std::move(receive)) {}

  // A caller that seals or opens many messages passes its own context to reuse.
  std::expected<std::size_t, NoiseError> encrypt(std::uint64_t nonce, Bytes plaintext, std::span<std::uint8_t> out,
                                                 AeadContext* context = nullptr) const {
    return send_.encrypt_with_nonce(nonce, {}, plaintext, out, context);
  }
  std::expected<std::size_t, NoiseError> decrypt(std::uint64_t nonce, Bytes ciphertext, std::span<std::uint8_t> out,
                                                 AeadContext* context = nullptr) const {
    return receive_.decrypt_with_nonce(nonce, {}, ciphertext, out, context);
  }
  std::expected<std::vector<std::uint8_t>, NoiseError> encrypt(std::uint64_t nonce, Bytes plaintext) const {
    return send_.encrypt_with_nonce(nonce, {}, plaintext);
  }
  std::expected<std::vector<std::uint8_t>, NoiseError> decrypt(std::uint64_t nonce, Bytes ciphertext) const {
    return receive_.decrypt_with_nonce(nonce, {}, ciphertext);
  }

  // For associated data or counter-driven use.
  const CipherState& send_cipher() const { return send_; }
  const CipherState& receive_cipher() const { return receive_; }

 private:
  CipherState send_;
  CipherState receive_;
};

}  // namespace brindlepot::net::noise
