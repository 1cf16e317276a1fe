#include "app/runtime/runtime_link_config.h"

#include <utility>

#include "core/base/saturating_duration.h"

namespace brindlepot::app {

net::LinkConfig build_link_config(const core::Config& settings, net::DeviceIdentity identity,
                                  std::filesystem::path trust_store_path, net::PairingConfirmer pairing_confirmer,
                                  const std::optional<PendingRoute>& route) {
  const core::NetworkConfig& network = settings.network;
  // Validation keeps file values far below the limit; a record built in memory may not have been
  // validated, and a wrapped count would turn a huge wait into a negative one.
  const auto nanos = [](std::chrono::milliseconds value) {
    return core::saturating_duration_cast<std::chrono::nanoseconds>(value);
  };
  net::LinkConfig config;
  config.identity = std::move(identity);
  config.trust_store_path = std::move(trust_store_path);
  if (route) {
    config.peer_address = route->address.to_string();
    config.expected_peer_device_id = route->device_id;
  } else {
    config.peer_address = network.peer_addr;
  }
  config.backoff = core::BackoffSettings{.initial_delay = nanos(network.reconnect_initial_delay),
                                         .max_delay = nanos(network.reconnect_max_delay),
                                         .multiplier = kReconnectMultiplier,
                                         .jitter = kReconnectJitter,
                                         .max_attempts = std::nullopt};
  config.heartbeat_interval = nanos(network.heartbeat_interval);
  config.heartbeat_timeout = nanos(network.heartbeat_timeout);
  config.handshake_timeout = kLinkHandshakeTimeout;
  config.pairing_timeout = kLinkPairingTimeout;
  config.listen_addr = net::SocketAddress(network.listen_addr, network.port);
  config.pairing_confirmer = std::move(pairing_confirmer);
  config.queue_capacity = network.outbound_queue_capacity;
  config.default_port = network.port;
  return config;
}

}  // namespace brindlepot::app
