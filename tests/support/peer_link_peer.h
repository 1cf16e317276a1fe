#pragma once

#include <memory>

#include "net/link/link_shared.h"
#include "net/link/peer_link.h"

namespace brindlepot::test {

// Reaches a running link's internal state, for tests that play the part of its session threads
// (begin a session, post what the peer sent) or check that no thread still holds it.
struct PeerLinkPeer {
  static const std::shared_ptr<net::LinkShared>& shared(const net::PeerLink& link) { return link.shared_; }
};

}  // namespace brindlepot::test
