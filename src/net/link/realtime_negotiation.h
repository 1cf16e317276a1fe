#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "net/link/link_config.h"
#include "net/link/link_shared.h"
#include "net/link/motion_channel.h"
#include "net/link/realtime_factory.h"
#include "net/link/session_stream.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// The notice the runtime shows when pointer motion falls back to the reliable link.
inline constexpr std::string_view kRealtimeFallbackCode = "realtime_motion_fallback";
inline constexpr std::string_view kRealtimeFallbackMessage =
    "Real-time pointer transport is unavailable; using the reliable fallback.";

// The channel a negotiation left the session with.
struct NegotiatedRealtime {
  // Null: motion travels on the reliable link for the whole session.
  std::shared_ptr<MotionChannel> channel;
  // Set while the channel's own set-up goes on (the accepting side, whose peer answered that
  // its end is up): the session settles it with settle_realtime instead of waiting for it.
  RealtimeReadyPoll pending;
};

// Sets up the session's real-time motion channel over the freshly established control link, on
// the supervisor thread before the session is marked established. The side that accepted the
// TCP connection listens and offers; the side that dialed connects. Never fails: without a
// channel motion travels on the reliable link, and whenever this side is the one that found the
// reason, the fallback is logged and a notice posted once.
//
// The peer's session, and its heartbeat time-out, start as soon as it has answered the offer,
// so the accepting side does not wait for its own end of the channel here: the channel goes
// into the session's real-time slot at once (motion takes the reliable link until it is
// active) and the session settles the set-up as it runs.
NegotiatedRealtime negotiate_realtime(const LinkConfig& config, LinkShared& shared, SessionStream& reader,
                                      SessionStream& writer, bool inbound,
                                      const std::optional<SocketAddress>& peer_addr);

// Called on every pass of the session's writer: once the pending set-up has ended, forgets it,
// and when it failed, takes the channel out of the real-time slot, stops it and reports the
// fallback. Never waits.
void settle_realtime(LinkShared& shared, RealtimeReadyPoll& pending);

// Logs the fallback with its reason and posts the notice (a runtime that is gone is ignored).
void report_realtime_fallback(LinkShared& shared, std::string_view reason);

}  // namespace brindlepot::net
