#include "app/interface/state/connect_rule.h"

#include <fmt/format.h>

namespace brindlepot::app {
namespace {

// A start stamped after `now` counts as no time passed.
bool started_recently(const std::optional<core::Instant>& started_at, core::Instant now) {
  return started_at && now - *started_at < kRecentStartWindow;
}

}  // namespace

std::optional<std::string> current_connect_target(const DesktopApp& app) {
  if (app.pending_route) return app.pending_route->address.to_string();
  if (app.settings && app.settings->network.peer_addr) return *app.settings->network.peer_addr;
  return std::nullopt;
}

ConnectVerdict decide_connect(const DesktopApp& app, const net::DiscoveredPeer& chosen, core::Instant now) {
  using net::ConnectionState;
  const std::optional<std::string> target = current_connect_target(app);
  if (target && *target == chosen.connect_address() && runtime_active(app.runtime_status)) {
    const ConnectionState link = app.link_status.state;
    const bool session_under_way = link == ConnectionState::Pairing || link == ConnectionState::Connected;
    const bool dialling = app.runtime_status == RuntimeStatus::Starting || link == ConnectionState::Connecting ||
                          link == ConnectionState::Handshaking || session_under_way;
    if (session_under_way || (started_recently(app.runtime_started_at, now) && dialling)) {
      return ConnectVerdict::AlreadyTrying;
    }
  }
  return app.settings ? ConnectVerdict::Restart : ConnectVerdict::Ignore;
}

void apply_connect_rule(DesktopApp& app, const net::DiscoveredPeer& chosen) {
  const std::string& name = chosen.beacon.device_name;
  switch (decide_connect(app, chosen, app.clock->now())) {
    case ConnectVerdict::AlreadyTrying:
      app.notice = fmt::format("Velnor is already trying to connect to {}…", name);
      return;
    case ConnectVerdict::Ignore:
      return;
    case ConnectVerdict::Restart:
      break;
  }
  app.pending_route = PendingRoute{chosen.beacon.device_id, chosen.dial_address()};
  app.runtime_started_at = app.clock->now();
  app.stop_discovery();
  app.start_discovery();
  app.start_runtime();
  app.notice = fmt::format("Connecting to {}…", name);
}

}  // namespace brindlepot::app
