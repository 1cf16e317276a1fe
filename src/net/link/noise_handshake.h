#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

// One side of the handshake, message by message: noise_handshake runs it over a blocking stream,
// the listener over connections whose messages are still arriving. Every message travels behind a
// 2-byte big-endian length.
class HandshakeSteps {
 public:
  static std::expected<HandshakeSteps, NetError> start(const DeviceIdentity& identity, HandshakeRole role);

  bool is_write_turn() const { return state_.is_write_turn(); }
  bool is_finished() const { return state_.is_finished(); }
  // This side's next message with its length in front, ready to send.
  std::expected<std::vector<std::uint8_t>, NetError> write_frame();
  // The peer's next message, without its length. Its payload is dropped: this protocol carries
  // nothing there.
  std::expected<void, NetError> read(std::span<const std::uint8_t> message);
  // Once finished: what the handshake proved, or the refusal of a peer that presented no key or
  // this device's own.
  std::expected<HandshakeOutcome, NetError> finish(const DeviceIdentity& identity) const;

 private:
  explicit HandshakeSteps(noise::HandshakeState state) : state_(std::move(state)) {}

  noise::HandshakeState state_;
};

// The length a message's 2-byte header announces; over kMaxHandshakeMessageBytes is refused.
std::expected<std::size_t, NetError> handshake_message_length(std::span<const std::uint8_t, 2> header);

// Runs Noise_XX_25519_ChaChaPoly_BLAKE2s over a connected stream with this device's static key:
// the initiator dialed the connection, the responder accepted it. Payloads written are empty and
// payloads received are ignored. Failures are Io (socket errors, the connection ending early),
// Handshake or AuthenticationFailed; the stream stays open for the caller either way.
std::expected<HandshakeOutcome, NetError> noise_handshake(ByteStream& stream, const DeviceIdentity& identity,
                                                          HandshakeRole role);

}  // namespace brindlepot::net
