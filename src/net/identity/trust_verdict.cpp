/*
 * Turns trust store lookups and the two sides' answers into pairing decisions. check_trusted_peer
 * tells whether pairing is needed, trust_is_mutual whether it can be skipped, and decide_pairing
 * files the peer's key in the store in memory.
 */
#include "net/identity/trust_verdict.h"

#include <utility>

namespace brindlepot::net {

std::expected<bool, NetError> check_trusted_peer(const TrustStore& store,
                                                 std::span<const std::uint8_t> peer_static_key) {
  auto entry = lookup_trusted_peer(store, peer_static_key);
  if (!entry) return std::unexpected(std::move(entry.error()));
  // `!entry` above tested for an error; this tests the optional inside, so no entry gives true.
  return !entry->has_value();
}

bool trust_is_mutual(bool this_side_trusts, const core::Message& peer_reply) {
  // get_if gives null for another kind of message, which counts as no trust.
  const auto* ack = peer_reply.get_if<core::msg::HelloAck>();
  return this_side_trusts && ack != nullptr && ack->already_paired;
}

std::expected<TrustedPeer, NetError> decide_pairing(TrustStore& store, std::span<const std::uint8_t> peer_static_key,
                                                    std::string peer_device_name, bool local_accepted,
                                                    bool peer_accepted, const core::Clock& clock) {
  if (!local_accepted || !peer_accepted) return std::unexpected(NetError::pairing_declined());
  const std::int64_t micros = clock.unix_micros();
  // Whole seconds, rounded down: 1'500'000 gives 1. A negative value cast to unsigned would become
  // a huge time, hence the test.
  const std::uint64_t paired_at = micros > 0 ? static_cast<std::uint64_t>(micros / 1'000'000) : 0;
  return add_trusted_peer(store, peer_static_key, std::move(peer_device_name), paired_at);
}

}  // namespace brindlepot::net
