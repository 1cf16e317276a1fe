#pragma once

#include <cstdint>
#include <string_view>

namespace brindlepot::net::noise {

// Why a Noise operation was refused. Each code has one fixed text so that callers can quote it
// after their own prefix ("peer handshake message rejected: ...").
class NoiseError {
 public:
  enum class Code : std::uint8_t {
    UnsupportedAlgorithm,  // the crypto library lacks X25519, ChaCha20-Poly1305 or BLAKE2s
    InvalidKey,            // a key of the wrong length or one the library refuses
    RandomFailed,          // the system's random generator could not supply a key
    KeyAgreementFailed,    // X25519 gave the all-zero secret (a low-order public key)
    DecryptionFailed,      // wrong tag: tampered, replayed or out-of-order data, or the wrong key
    MessageTooShort,       // fewer bytes than the next token or tag needs
    MessageTooLong,        // over the 65535-byte Noise message limit
    OutputTooSmall,        // the caller's buffer cannot hold the result
    NonceExhausted,        // the nonce 2^64-1 is reserved and never used
    MissingKey,            // a transport operation on a cipher state without a key
    OutOfTurn,             // writing when a read is due, or the other way round
    HandshakeFinished,     // another handshake message after the last one
    HandshakeNotFinished,  // asking for transport keys too early
    HandshakeAborted,      // a step failed earlier; the state may not be used again
  };

  constexpr explicit NoiseError(Code code) : code_(code) {}

  constexpr Code code() const { return code_; }
  std::string_view message() const;

  friend constexpr bool operator==(NoiseError a, NoiseError b) { return a.code_ == b.code_; }
  friend constexpr bool operator==(NoiseError a, Code b) { return a.code_ == b; }

 private:
  Code code_;
};

}  // namespace brindlepot::net::noise
