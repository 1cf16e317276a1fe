#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

namespace brindlepot::net {

using X25519Key = std::array<std::uint8_t, 32>;

struct X25519KeyPair {
  X25519Key public_key{};
  X25519Key private_key{};
};

// A new key pair from the system's secure random source; the error is OpenSSL's description.
std::expected<X25519KeyPair, std::string> generate_x25519_key_pair();

// The public key that belongs to a private key.
std::expected<X25519Key, std::string> x25519_public_key(const X25519Key& private_key);

// Overwrites key material so it does not linger in freed memory.
void wipe_secret(void* data, std::size_t size);

}  // namespace brindlepot::net
