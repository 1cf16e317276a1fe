#pragma once

#include <expected>

#include "net/link/link_config.h"
#include "net/link/session_establishment.h"
#include "net/net_error.h"

namespace brindlepot::net {

// The link's real session runner: establish_session, then run_session. PeerLink::start uses it
// when LinkConfig::run_session is left empty.
SessionRunner make_session_runner();

// Runs an established session until it ends: "brindlepot-reader" reads on its own thread while
// the writer runs on this one; then the session is cut, the socket shut down and the reader
// joined. Nothing when the session ended without error (dropped, or the link stopped); the
// writer's error otherwise, or HeartbeatTimeout when the peer's silence ran out the reader's
// receive time-out first.
std::expected<void, NetError> run_session(SessionAttempt& attempt, EstablishedSession& session);

}  // namespace brindlepot::net
