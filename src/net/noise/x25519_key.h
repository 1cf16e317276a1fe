#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "net/noise/crypto_primitives.h"

namespace brindlepot::net {

using X25519Key = std::array<std::uint8_t, 32>;

struct X25519KeyPair {
  X25519Key public_key{};
  noise::SecretKey private_key{};
};

// A new key pair from the system's secure random source.
std::expected<X25519KeyPair, noise::NoiseError> generate_x25519_key_pair();

// The public key that belongs to a private key.
std::expected<X25519Key, noise::NoiseError> x25519_public_key(const noise::SecretKey& private_key);

}  // namespace brindlepot::net
