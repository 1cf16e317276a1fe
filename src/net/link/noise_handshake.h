#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "net/link/byte_stream.h"
#include "net/identity/device_identity.h"
#include "net/net_error.h"
#include "net/noise/handshake_state.h"
#include "net/noise/transport_state.h"

namespace brindlepot::net {

using noise::HandshakeRole;

// Largest handshake message either side sends or accepts; each travels behind a 2-byte length.
inline constexpr std::size_t kMaxHandshakeMessageBytes = 4096;

// What a completed handshake proves and yields.
struct HandshakeOutcome {
  // Both directions' ciphers with caller-counted nonces; never changed after the handshake, so
  // the reading and the writing half of a session share it without a lock.
  std::shared_ptr<const noise::TransportState> transport;
  noise::PublicKey peer_static_key{};
  noise::Hash handshake_hash{};
  std::string peer_device_id;
  HandshakeRole local_role = HandshakeRole::Initiator;
};

// Runs Noise_XX_25519_ChaChaPoly_BLAKE2s over a connected stream with this device's static key:
// the initiator dialed the connection, the responder accepted it. Payloads written are empty and
// payloads received are ignored. Failures are Io (socket errors, the connection ending early),
// Handshake or AuthenticationFailed; the stream stays open for the caller either way.
std::expected<HandshakeOutcome, NetError> noise_handshake(ByteStream& stream, const DeviceIdentity& identity,
                                                          HandshakeRole role);

}  // namespace brindlepot::net
