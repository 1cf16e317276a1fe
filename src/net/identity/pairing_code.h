#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brindlepot::net {

// The six-digit code both users compare before pairing: SHA-256 over the pairing-code label and
// the Noise handshake hash, first four bytes big-endian, modulo 1000000, zero-padded. Both sides
// show the same digits exactly when no one sits between them.
std::string sas_code(std::span<const std::uint8_t, 32> handshake_hash);

}  // namespace brindlepot::net
