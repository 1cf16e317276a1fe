#include "net/noise/x25519_key.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "net/noise/crypto_primitives.h"

namespace brindlepot::net {

// The identity's keys are the Noise static keys, so they come from the same primitives.

std::expected<X25519KeyPair, std::string> generate_x25519_key_pair() {
  auto pair = noise::KeyPair::generate();
  if (!pair) return std::unexpected(std::string(pair.error().message()));
  X25519KeyPair out;
  std::ranges::copy(pair->private_key.bytes(), out.private_key.begin());
  std::ranges::copy(pair->public_key, out.public_key.begin());
  return out;
}

std::expected<X25519Key, std::string> x25519_public_key(const X25519Key& private_key) {
  auto pair = noise::KeyPair::from_private_key(noise::SecretKey(std::span<const std::uint8_t, 32>(private_key)));
  if (!pair) return std::unexpected(std::string(pair.error().message()));
  X25519Key out{};
  std::ranges::copy(pair->public_key, out.begin());
  return out;
}

void wipe_secret(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

}  // namespace brindlepot::net
