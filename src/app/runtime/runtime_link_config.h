#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "app/runtime/pending_route.h"
#include "core/settings/config.h"
#include "net/identity/device_identity.h"
#include "net/link/link_config.h"

namespace brindlepot::app {

inline constexpr std::chrono::seconds kLinkHandshakeTimeout{5};
inline constexpr std::chrono::seconds kLinkPairingTimeout{120};
inline constexpr double kReconnectMultiplier = 2.0;
inline constexpr double kReconnectJitter = 0.2;

// The peer link's start record as the runtime fills it from its settings copy: listen on
// network.listen_addr at network.port; dial the picked computer (and expect its device id) when
// there is a route, else network.peer_addr as written, else only listen; reconnect with an
// unlimited doubling back-off with 20 % jitter between the settings' delays. The session runner
// and the clock are left for the caller.
net::LinkConfig build_link_config(const core::Config& settings, net::DeviceIdentity identity,
                                  std::filesystem::path trust_store_path, net::PairingConfirmer pairing_confirmer,
                                  const std::optional<PendingRoute>& route);

}  // namespace brindlepot::app
