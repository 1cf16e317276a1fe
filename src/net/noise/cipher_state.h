#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "net/noise/crypto_primitives.h"
#include "net/noise/noise_error.h"

namespace brindlepot::net::noise {

// A Noise CipherState: an optional ChaCha20-Poly1305 key and a nonce counter.
//
// Two ways of use: the counter methods (the handshake's own encryption) take the next nonce and
// advance only on success, so a message that fails to open can be dropped without losing the
// counter; the explicit-nonce methods leave the state alone and are safe to call from several
// threads at once, for streams that keep their own counters. Either way the nonce 2^64-1 is
// never used, so a counter can neither repeat nor wrap.
class CipherState {
 public:
  static constexpr std::uint64_t kReservedNonce = UINT64_MAX;

  CipherState() = default;
  explicit CipherState(SecretKey key) : key_(std::move(key)) {}
  // Move-only: two copies of one counter would seal different messages under the same nonce.
  CipherState(const CipherState&) = delete;
  CipherState& operator=(const CipherState&) = delete;
  CipherState(CipherState&&) noexcept = default;
  CipherState& operator=(CipherState&&) noexcept = default;

  bool has_key() const { return key_.has_value(); }
  std::uint64_t nonce() const { return nonce_; }
  void set_nonce(std::uint64_t nonce) { nonce_ = nonce; }

  // Without a key these return their input unchanged, as Noise prescribes before the first MixKey.
  std::expected<std::vector<std::uint8_t>, NoiseError> encrypt_with_ad(Bytes ad, Bytes plaintext);
  std::expected<std::vector<std::uint8_t>, NoiseError> decrypt_with_ad(Bytes ad, Bytes ciphertext);

  // Sealed size is plaintext + 16 bytes and at most 65535; out must hold it. A missing key is an
  // error here: transport data is never sent in clear.
  // A context, when given, is reused instead of making one per call.
  std::expected<std::size_t, NoiseError> encrypt_with_nonce(std::uint64_t nonce, Bytes ad, Bytes plaintext,
                                                            std::span<std::uint8_t> out,
                                                            AeadContext* context = nullptr) const;
  std::expected<std::size_t, NoiseError> decrypt_with_nonce(std::uint64_t nonce, Bytes ad, Bytes ciphertext,
                                                            std::span<std::uint8_t> out,
                                                            AeadContext* context = nullptr) const;
  std::expected<std::vector<std::uint8_t>, NoiseError> encrypt_with_nonce(std::uint64_t nonce, Bytes ad,
                                                                          Bytes plaintext) const;
  std::expected<std::vector<std::uint8_t>, NoiseError> decrypt_with_nonce(std::uint64_t nonce, Bytes ad,
                                                                          Bytes ciphertext) const;

 private:
  std::optional<SecretKey> key_;
  std::uint64_t nonce_ = 0;
};

}  // namespace brindlepot::net::noise
