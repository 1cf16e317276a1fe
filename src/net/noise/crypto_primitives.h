#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/base/secret_bytes.h"
#include "net/noise/noise_error.h"

// The three primitives of Noise_25519_ChaChaPoly_BLAKE2s (X25519, ChaCha20-Poly1305 with the Noise
// nonce layout, BLAKE2s-256 with its HMAC and the Noise HKDF), over OpenSSL 3.
namespace brindlepot::net::noise {

inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kHashBytes = 32;
inline constexpr std::size_t kTagBytes = 16;
// Largest Noise message, handshake or transport; a transport plaintext is 16 bytes shorter.
inline constexpr std::size_t kMaxMessageBytes = 65535;
inline constexpr std::size_t kMaxPlaintextBytes = kMaxMessageBytes - kTagBytes;

using Bytes = std::span<const std::uint8_t>;
using PublicKey = std::array<std::uint8_t, kKeyBytes>;
using Hash = std::array<std::uint8_t, kHashBytes>;

// 32 secret bytes (a private key, cipher key or chaining key).
class SecretKey : public core::SecretBytes<kKeyBytes> {
 public:
  using SecretBytes::SecretBytes;
  // None unless exactly 32 bytes are given.
  static std::optional<SecretKey> from_bytes(Bytes bytes);
  static std::expected<SecretKey, NoiseError> random();
};

// A Curve25519 key pair in raw form.
struct KeyPair {
  SecretKey private_key{};
  PublicKey public_key{};

  static std::expected<KeyPair, NoiseError> generate();
  static std::expected<KeyPair, NoiseError> from_private_key(const SecretKey& private_key);
};

// A private key loaded into the crypto library once, for repeated key agreement: loading costs
// as much as one agreement. Immutable; copies share the loaded key, which the library wipes
// when the last copy goes.
class DhKey {
 public:
  static std::expected<DhKey, NoiseError> load(const SecretKey& private_key);
  static std::expected<DhKey, NoiseError> generate();

  const PublicKey& public_key() const { return public_key_; }
  // X25519 shared secret; refuses a low-order public key (all-zero result).
  std::expected<SecretKey, NoiseError> agree(const PublicKey& peer_public_key) const;

 private:
  DhKey(std::shared_ptr<void> handle, const PublicKey& public_key)
      : handle_(std::move(handle)), public_key_(public_key) {}

  std::shared_ptr<void> handle_;  // the library's key object
  PublicKey public_key_{};
};

// True when OpenSSL provides every primitive; the first call fetches them for the process.
bool crypto_available();

std::expected<SecretKey, NoiseError> x25519(const SecretKey& private_key, const PublicKey& public_key);

Hash blake2s(std::initializer_list<Bytes> parts);
void hmac_blake2s(Bytes key, std::initializer_list<Bytes> parts, std::span<std::uint8_t, kHashBytes> out);

// HKDF(chaining_key, input_key_material) with two outputs, as Noise defines it.
std::pair<SecretKey, SecretKey> noise_hkdf(const SecretKey& chaining_key, Bytes input_key_material);

// The Noise nonce: 4 zero bytes, then the 64-bit counter little-endian.
std::array<std::uint8_t, 12> chacha_nonce(std::uint64_t counter);

// A cipher context kept for the seals or opens of one user at a time (a stream's direction):
// making a context per message costs about as much as sealing a small one. Re-keyed by every
// call; the library cleanses it when it goes. An empty one (out of memory) makes calls fail.
class AeadContext {
 public:
  AeadContext();
  void* handle() const { return handle_.get(); }

 private:
  std::unique_ptr<void, void (*)(void*)> handle_;
};

// Seals plaintext into out (plaintext size + 16 bytes: ciphertext then tag); returns the bytes
// written. The caller is responsible for never reusing a nonce under one key. Without a context
// a fresh one is made for the call.
std::expected<std::size_t, NoiseError> aead_seal(const SecretKey& key, std::uint64_t nonce, Bytes ad,
                                                 Bytes plaintext, std::span<std::uint8_t> out,
                                                 AeadContext* context = nullptr);
// Opens ciphertext-with-tag into out (ciphertext size - 16 bytes); returns the bytes written. On
// failure nothing of the unauthenticated plaintext is left in out.
std::expected<std::size_t, NoiseError> aead_open(const SecretKey& key, std::uint64_t nonce, Bytes ad,
                                                 Bytes ciphertext, std::span<std::uint8_t> out,
                                                 AeadContext* context = nullptr);

}  // namespace brindlepot::net::noise
