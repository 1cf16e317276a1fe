#pragma once

#include <cstdlib>
#include <memory>

#include "net/noise/handshake_state.h"
#include "net/noise/transport_state.h"

namespace brindlepot::test {

// The transport states of both ends of one completed XX handshake, run in memory.
struct TransportPair {
  std::shared_ptr<const net::noise::TransportState> initiator;
  std::shared_ptr<const net::noise::TransportState> responder;
};

inline TransportPair make_transport_pair() {
  using namespace net::noise;
  auto state = [](HandshakeRole role) {
    auto key = KeyPair::generate();
    if (!key) std::abort();
    auto created = HandshakeState::create({.role = role, .static_key = *key});
    if (!created) std::abort();
    return std::move(*created);
  };
  HandshakeState initiator = state(HandshakeRole::Initiator);
  HandshakeState responder = state(HandshakeRole::Responder);
  while (!initiator.is_finished() || !responder.is_finished()) {
    HandshakeState& sender = initiator.is_write_turn() ? initiator : responder;
    HandshakeState& receiver = initiator.is_write_turn() ? responder : initiator;
    auto message = sender.write_message({});
    if (!message || !receiver.read_message(*message)) std::abort();
  }
  auto a = initiator.split();
  auto b = responder.split();
  if (!a || !b) std::abort();
  return {std::make_shared<const TransportState>(std::move(*a)), std::make_shared<const TransportState>(std::move(*b))};
}

}  // namespace brindlepot::test
