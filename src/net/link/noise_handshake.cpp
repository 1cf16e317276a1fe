#include "net/link/noise_handshake.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <fmt/format.h>

namespace brindlepot::net {
namespace {

using noise::HandshakeState;
using noise::NoiseError;

std::expected<void, NetError> send_message(ByteStream& stream, HandshakeState& state) {
  auto message = state.write_message({});
  if (!message) return std::unexpected(NetError::handshake(std::string(message.error().message())));
  // With empty payloads our messages are 32, 96 and 64 bytes, far below the 2-byte length.
  std::vector<std::uint8_t> framed;
  framed.reserve(2 + message->size());
  framed.push_back(static_cast<std::uint8_t>(message->size() >> 8));
  framed.push_back(static_cast<std::uint8_t>(message->size() & 0xff));
  framed.insert(framed.end(), message->begin(), message->end());
  if (auto sent = write_all(stream, framed); !sent) return std::unexpected(NetError(std::move(sent.error())));
  return {};
}

std::expected<void, NetError> receive_message(ByteStream& stream, HandshakeState& state,
                                              std::span<std::uint8_t, kMaxHandshakeMessageBytes> buffer) {
  std::array<std::uint8_t, 2> header{};
  if (auto read = read_exact(stream, header); !read) return std::unexpected(NetError(std::move(read.error())));
  const std::size_t length = (std::size_t{header[0]} << 8) | header[1];
  if (length > kMaxHandshakeMessageBytes) {
    return std::unexpected(NetError::handshake(
        fmt::format("peer announced a {} byte message, over the {} byte limit", length, kMaxHandshakeMessageBytes)));
  }
  const auto message = buffer.first(length);
  if (auto read = read_exact(stream, message); !read) return std::unexpected(NetError(std::move(read.error())));
  // The payload is read and dropped: this protocol carries nothing in handshake payloads.
  if (auto payload = state.read_message(message); !payload) {
    return std::unexpected(
        NetError::handshake(fmt::format("peer handshake message rejected: {}", payload.error().message())));
  }
  return {};
}

}  // namespace

std::expected<HandshakeOutcome, NetError> noise_handshake(ByteStream& stream, const DeviceIdentity& identity,
                                                          HandshakeRole role) {
  auto key_pair = noise::KeyPair::from_private_key(identity.private_key);
  if (!key_pair) return std::unexpected(NetError::handshake(std::string(key_pair.error().message())));
  auto created = HandshakeState::create({.role = role, .static_key = std::move(*key_pair)});
  if (!created) {
    const NoiseError error = created.error();
    if (error == NoiseError::Code::UnsupportedAlgorithm) {
      return std::unexpected(NetError::handshake(fmt::format("bad noise params: {}", error.message())));
    }
    return std::unexpected(NetError::handshake(std::string(error.message())));
  }
  HandshakeState& state = *created;

  std::array<std::uint8_t, kMaxHandshakeMessageBytes> incoming{};
  if (role == HandshakeRole::Initiator) {
    if (auto sent = send_message(stream, state); !sent) return std::unexpected(std::move(sent.error()));
  }
  while (!state.is_finished()) {
    if (auto received = receive_message(stream, state, incoming); !received) {
      return std::unexpected(std::move(received.error()));
    }
    if (state.is_finished()) break;
    if (auto sent = send_message(stream, state); !sent) return std::unexpected(std::move(sent.error()));
  }

  const auto& peer_key = state.remote_static_public_key();
  if (!peer_key) return std::unexpected(NetError::handshake("peer did not present a static key"));
  if (*peer_key == state.local_static_public_key() || *peer_key == identity.public_key) {
    return std::unexpected(NetError::authentication_failed("the peer presented this machine's own identity key"));
  }
  HandshakeOutcome outcome;
  outcome.handshake_hash = state.handshake_hash();
  auto transport = state.split();
  if (!transport) return std::unexpected(NetError::handshake(std::string(transport.error().message())));
  outcome.transport = std::make_shared<const noise::TransportState>(std::move(*transport));
  outcome.peer_static_key = *peer_key;
  outcome.peer_device_id = device_id_from_public_key(outcome.peer_static_key);
  outcome.local_role = role;
  return outcome;
}

}  // namespace brindlepot::net
