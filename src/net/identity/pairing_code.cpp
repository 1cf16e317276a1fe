/*
 * Derives the pairing code from the handshake hash. Padding matters: digest bytes 00 0f 42 47 make
 * 1000007, the remainder is 7, and the code shown is "000007".
 */
#include "net/identity/pairing_code.h"

#include <fmt/core.h>

#include "core/base/sha256.h"
#include "net/protocol_constants.h"

namespace brindlepot::net {

std::string sas_code(std::span<const std::uint8_t, 32> handshake_hash) {
  core::Sha256 hash;
  hash.update(kPairingCodeLabel);
  hash.update(handshake_hash);
  const core::Sha256Digest digest = hash.finish();
  const std::uint32_t prefix = (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) |
                               (std::uint32_t{digest[2]} << 8) | std::uint32_t{digest[3]};
  return fmt::format("{:06}", prefix % 1000000);
}

}  // namespace brindlepot::net
