#pragma once

// What choosing a computer found nearby does: either the attempt to reach it is already under
// way, or it becomes the pending route and discovery and the runtime start again to dial it.
#include <optional>
#include <string>
#include <string_view>

#include "app/interface/state/desktop_app.h"
#include "core/base/clock.h"
#include "net/discovery/discovered_peer.h"
#include "net/link/link_status.h"

namespace brindlepot::app {

// A start this recent may still be reaching its target.
inline constexpr core::Duration kRecentStartWindow = std::chrono::seconds(12);

// What the link is dialling: the pending route's address text, else the stored
// `network.peer_addr` as written; none without either.
std::optional<std::string> current_connect_target(const DesktopApp& app);

enum class ConnectVerdict : std::uint8_t {
  AlreadyTrying,  // tell the user, change nothing
  Restart,        // make it the pending route, restart discovery and the runtime
  Ignore,         // no settings: nothing to start
};

// The whole decision, over the state and the clock's `now`; changes nothing.
ConnectVerdict decide_connect(const DesktopApp& app, const net::DiscoveredPeer& chosen, core::Instant now);

// Applies the decision: the notice, or the pending route, the start stamp, discovery and the
// runtime restarted and then "Connecting to …".
void apply_connect_rule(DesktopApp& app, const net::DiscoveredPeer& chosen);

}  // namespace brindlepot::app
