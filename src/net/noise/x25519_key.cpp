#include "net/noise/x25519_key.h"

#include <algorithm>

#include "net/noise/crypto_primitives.h"

namespace brindlepot::net {

// The identity's keys are the Noise static keys, so they come from the same primitives.

std::expected<X25519KeyPair, noise::NoiseError> generate_x25519_key_pair() {
  auto pair = noise::KeyPair::generate();
  if (!pair) return std::unexpected(pair.error());
  X25519KeyPair out;
  out.private_key = pair->private_key;
  std::ranges::copy(pair->public_key, out.public_key.begin());
  return out;
}

std::expected<X25519Key, noise::NoiseError> x25519_public_key(const noise::SecretKey& private_key) {
  auto pair = noise::KeyPair::from_private_key(private_key);
  if (!pair) return std::unexpected(pair.error());
  X25519Key out{};
  std::ranges::copy(pair->public_key, out.begin());
  return out;
}

}  // namespace brindlepot::net
