#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "net/link/link_config.h"
#include "net/link/link_shared.h"
#include "net/link/motion_channel.h"
#include "net/link/session_stream.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// The notice the runtime shows when pointer motion falls back to the reliable link.
inline constexpr std::string_view kRealtimeFallbackCode = "realtime_motion_fallback";
inline constexpr std::string_view kRealtimeFallbackMessage =
    "Real-time pointer transport is unavailable; using the reliable fallback.";

// Sets up the session's real-time motion channel over the freshly established control link, on
// the supervisor thread before the session is marked established. The side that accepted the
// TCP connection listens and offers; the side that dialed connects. Never fails: without a
// channel (null) motion travels on the reliable link for the whole session, and whenever this
// side is the one that found the reason, the fallback is logged and a notice posted once.
std::shared_ptr<MotionChannel> negotiate_realtime(const LinkConfig& config, LinkShared& shared, SessionStream& reader,
                                                  SessionStream& writer, bool inbound,
                                                  const std::optional<SocketAddress>& peer_addr);

// Logs the fallback with its reason and posts the notice (a runtime that is gone is ignored).
void report_realtime_fallback(LinkShared& shared, std::string_view reason);

}  // namespace brindlepot::net
