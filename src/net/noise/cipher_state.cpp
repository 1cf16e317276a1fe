/*
 * Guards the AEAD primitives with the Noise rules on keys, nonces and message sizes. The counter
 * methods pass their own nonce to the explicit-nonce methods and advance it only when those
 * succeed. The vector overloads size a buffer and hand over to the span overloads, where the key
 * and nonce checks are made before the primitive is called.
 */
#include "net/noise/cipher_state.h"

namespace brindlepot::net::noise {
namespace {

std::unexpected<NoiseError> fail(NoiseError::Code code) { return std::unexpected(NoiseError(code)); }

}  // namespace

std::expected<std::vector<std::uint8_t>, NoiseError> CipherState::encrypt_with_ad(Bytes ad, Bytes plaintext) {
  // The plaintext is copied through and the counter stays put, so the first message under a later
  // key still starts at the stored nonce.
  if (!key_) return std::vector<std::uint8_t>(plaintext.begin(), plaintext.end());
  auto sealed = encrypt_with_nonce(nonce_, ad, plaintext);
  if (sealed) ++nonce_;
  return sealed;
}

std::expected<std::vector<std::uint8_t>, NoiseError> CipherState::decrypt_with_ad(Bytes ad,
                                                                                  Bytes ciphertext) {
  if (!key_) return std::vector<std::uint8_t>(ciphertext.begin(), ciphertext.end());
  auto opened = decrypt_with_nonce(nonce_, ad, ciphertext);
  // A forged or damaged message leaves the counter alone: if message 7 fails to open, the genuine
  // message 7 can still be opened afterwards.
  if (opened) ++nonce_;
  return opened;
}

std::expected<std::size_t, NoiseError> CipherState::encrypt_with_nonce(std::uint64_t nonce, Bytes ad,
                                                                       Bytes plaintext, std::span<std::uint8_t> out,
                                                                       AeadContext* context) const {
  if (!key_) return fail(NoiseError::Code::MissingKey);
  // Sealing at 2^64-2 still works and moves the counter to 2^64-1; from then on each call ends
  // here, so the counter never wraps to 0.
  if (nonce == kReservedNonce) return fail(NoiseError::Code::NonceExhausted);
  if (plaintext.size() > kMaxPlaintextBytes) return fail(NoiseError::Code::MessageTooLong);
  return aead_seal(*key_, nonce, ad, plaintext, out, context);
}

std::expected<std::size_t, NoiseError> CipherState::decrypt_with_nonce(std::uint64_t nonce, Bytes ad,
                                                                       Bytes ciphertext, std::span<std::uint8_t> out,
                                                                       AeadContext* context) const {
  if (!key_) return fail(NoiseError::Code::MissingKey);
  if (nonce == kReservedNonce) return fail(NoiseError::Code::NonceExhausted);
  // Only the upper limit is checked here; input shorter than a tag is turned down by aead_open.
  if (ciphertext.size() > kMaxMessageBytes) return fail(NoiseError::Code::MessageTooLong);
  return aead_open(*key_, nonce, ad, ciphertext, out, context);
}

std::expected<std::vector<std::uint8_t>, NoiseError> CipherState::encrypt_with_nonce(std::uint64_t nonce,
                                                                                     Bytes ad,
                                                                                     Bytes plaintext) const {
  // Checked before allocating, so an oversized message costs no buffer. It also means that size is
  // reported ahead of a missing key.
  if (plaintext.size() > kMaxPlaintextBytes) return fail(NoiseError::Code::MessageTooLong);
  std::vector<std::uint8_t> out(plaintext.size() + kTagBytes);
  // The fourth argument selects the span overload, which fills the buffer exactly: 100 bytes of
  // plaintext give 116.
  const auto written = encrypt_with_nonce(nonce, ad, plaintext, out);
  if (!written) return std::unexpected(written.error());
  return out;
}

std::expected<std::vector<std::uint8_t>, NoiseError> CipherState::decrypt_with_nonce(std::uint64_t nonce,
                                                                                     Bytes ad,
                                                                                     Bytes ciphertext) const {
  // Must precede the subtraction below, which is unsigned: 10 - 16 would wrap to a huge size.
  // Exactly 16 bytes are allowed and open to an empty message.
  if (ciphertext.size() < kTagBytes) return fail(NoiseError::Code::MessageTooShort);
  std::vector<std::uint8_t> out(ciphertext.size() - kTagBytes);
  const auto written = decrypt_with_nonce(nonce, ad, ciphertext, out);
  if (!written) return std::unexpected(written.error());
  return out;
}

}  // namespace brindlepot::net::noise
