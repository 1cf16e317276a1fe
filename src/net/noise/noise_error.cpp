/*
 * Maps each error code to its fixed text for callers that report or log a refusal.
 */
#include "net/noise/noise_error.h"

namespace brindlepot::net::noise {

// The views point at string literals, so they stay valid after the NoiseError is gone. The switch
// has no default label, which lets compilers warn when a new Code lacks a text here.
std::string_view NoiseError::message() const {
  switch (code_) {
    case Code::UnsupportedAlgorithm:
      return "the crypto library does not provide X25519, ChaCha20-Poly1305 and BLAKE2s";
    case Code::InvalidKey:
      return "invalid key material";
    case Code::RandomFailed:
      return "the system random generator failed";
    case Code::KeyAgreementFailed:
      return "key agreement failed: the public key has low order";
    case Code::DecryptionFailed:
      return "decryption failed";
    case Code::MessageTooShort:
      return "message too short";
    case Code::MessageTooLong:
      return "message exceeds the 65535 byte limit";
    case Code::OutputTooSmall:
      return "output buffer too small";
    case Code::NonceExhausted:
      return "nonce space exhausted";
    case Code::MissingKey:
      return "cipher state has no key";
    case Code::OutOfTurn:
      return "handshake message out of turn";
    case Code::HandshakeFinished:
      return "handshake already finished";
    case Code::HandshakeNotFinished:
      return "handshake not finished";
    case Code::HandshakeAborted:
      return "handshake state unusable after an earlier failure";
  }
  // Reached when code_ holds a value outside the enumerators, which a cast can produce.
  return "unknown noise error";
}

}  // namespace brindlepot::net::noise
