#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "core/base/clock.h"
#include "core/wire/message.h"
#include "net/net_error.h"
#include "net/identity/trust_store.h"

namespace brindlepot::net {

// Whether this side must pair with the peer whose handshake proved `peer_static_key`: true when
// the store has no entry for the key's device id, false when the entry pins this key, and
// PinnedKeyMismatch when it pins another (the attempt must end: someone else holds that id).
std::expected<bool, NetError> check_trusted_peer(const TrustStore& store,
                                                 std::span<const std::uint8_t> peer_static_key);

// Whether the pairing exchange can be skipped: only when this side trusts the peer and the
// peer's checked reply is a HelloAck saying it trusts this side too. When only one side trusts
// the other (one of them forgot the other), both run the exchange.
bool trust_is_mutual(bool this_side_trusts, const core::Message& peer_reply);

// The outcome of a pairing exchange once both users answered. Both yes: the peer's key is filed
// under its device id (replacing an entry of that id) with `peer_device_name` and the wall-clock
// second of `clock` (0 before 1970), and the new entry is returned; the caller saves the store.
// Any no: PairingDeclined, and the store is left as it was.
std::expected<TrustedPeer, NetError> decide_pairing(TrustStore& store, std::span<const std::uint8_t> peer_static_key,
                                                    std::string peer_device_name, bool local_accepted,
                                                    bool peer_accepted, const core::Clock& clock);

}  // namespace brindlepot::net
