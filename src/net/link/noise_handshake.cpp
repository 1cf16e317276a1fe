#include "net/link/noise_handshake.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <fmt/format.h>

namespace brindlepot::net {

using noise::HandshakeState;
using noise::NoiseError;

std::expected<HandshakeSteps, NetError> HandshakeSteps::start(const DeviceIdentity& identity, HandshakeRole role) {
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
  return HandshakeSteps(std::move(*created));
}

std::expected<std::vector<std::uint8_t>, NetError> HandshakeSteps::write_frame() {
  auto message = state_.write_message({});
  if (!message) return std::unexpected(NetError::handshake(std::string(message.error().message())));
  // With empty payloads our messages are 32, 96 and 64 bytes, far below the 2-byte length.
  std::vector<std::uint8_t> framed;
  framed.reserve(2 + message->size());
  framed.push_back(static_cast<std::uint8_t>(message->size() >> 8));
  framed.push_back(static_cast<std::uint8_t>(message->size() & 0xff));
  framed.insert(framed.end(), message->begin(), message->end());
  return framed;
}

std::expected<void, NetError> HandshakeSteps::read(std::span<const std::uint8_t> message) {
  if (auto payload = state_.read_message(message); !payload) {
    return std::unexpected(
        NetError::handshake(fmt::format("peer handshake message rejected: {}", payload.error().message())));
  }
  return {};
}

std::expected<HandshakeOutcome, NetError> HandshakeSteps::finish(const DeviceIdentity& identity) const {
  const auto& peer_key = state_.remote_static_public_key();
  if (!peer_key) return std::unexpected(NetError::handshake("peer did not present a static key"));
  if (*peer_key == state_.local_static_public_key() || *peer_key == identity.public_key) {
    return std::unexpected(NetError::authentication_failed("the peer presented this machine's own identity key"));
  }
  HandshakeOutcome outcome;
  outcome.handshake_hash = state_.handshake_hash();
  auto transport = state_.split();
  if (!transport) return std::unexpected(NetError::handshake(std::string(transport.error().message())));
  outcome.transport = std::make_shared<const noise::TransportState>(std::move(*transport));
  outcome.peer_static_key = *peer_key;
  outcome.peer_device_id = device_id_from_public_key(outcome.peer_static_key);
  outcome.local_role = state_.role();
  return outcome;
}

std::expected<std::size_t, NetError> handshake_message_length(std::span<const std::uint8_t, 2> header) {
  const std::size_t length = (std::size_t{header[0]} << 8) | header[1];
  if (length > kMaxHandshakeMessageBytes) {
    return std::unexpected(NetError::handshake(
        fmt::format("peer announced a {} byte message, over the {} byte limit", length, kMaxHandshakeMessageBytes)));
  }
  return length;
}

std::expected<HandshakeOutcome, NetError> noise_handshake(ByteStream& stream, const DeviceIdentity& identity,
                                                          HandshakeRole role) {
  auto steps = HandshakeSteps::start(identity, role);
  if (!steps) return std::unexpected(std::move(steps.error()));
  std::array<std::uint8_t, kMaxHandshakeMessageBytes> incoming{};
  while (!steps->is_finished()) {
    if (steps->is_write_turn()) {
      auto frame = steps->write_frame();
      if (!frame) return std::unexpected(std::move(frame.error()));
      if (auto sent = write_all(stream, *frame); !sent) return std::unexpected(NetError(std::move(sent.error())));
      continue;
    }
    std::array<std::uint8_t, 2> header{};
    if (auto read = read_exact(stream, header); !read) return std::unexpected(NetError(std::move(read.error())));
    auto length = handshake_message_length(header);
    if (!length) return std::unexpected(std::move(length.error()));
    const auto message = std::span(incoming).first(*length);
    if (auto read = read_exact(stream, message); !read) return std::unexpected(NetError(std::move(read.error())));
    if (auto taken = steps->read(message); !taken) return std::unexpected(std::move(taken.error()));
  }
  return steps->finish(identity);
}

}  // namespace brindlepot::net
