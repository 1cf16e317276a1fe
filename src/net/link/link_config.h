#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/backoff.h"
#include "core/base/clock.h"
#include "core/settings/settings_records.h"
#include "net/identity/device_identity.h"
#include "net/link/noise_handshake.h"
#include "net/link/realtime_factory.h"
#include "net/net_error.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

class LinkShared;
struct LinkConfig;

// Asks the user to confirm a pairing code: given the six-digit code, the peer's device name and
// device id, returns whether the user accepted. Called on the supervisor thread with no link
// lock held; it may block for as long as the user takes.
using PairingConfirmer =
    std::function<bool(std::string_view code, std::string_view peer_device_name, std::string_view peer_device_id)>;

// One connection handed to the session runner, already prepared by the supervisor: TCP_NODELAY
// set, receive and send time-outs at `handshake_timeout`, the state at Handshaking, and a clone
// in the link's active stream (so drop_session can cut it). An accepted connection comes with its
// handshake done.
struct SessionAttempt {
  const LinkConfig& config;
  const std::shared_ptr<LinkShared>& shared;
  TcpStream& socket;
  bool inbound = false;  // accepted (true) or dialed (false)
  std::optional<SocketAddress> peer_addr;
  // An accepted connection's handshake, done by the listener; none: the runner runs it.
  std::optional<HandshakeOutcome> handshake;
};

// Establishes and runs one session on the supervisor thread, returning once the session is over
// and every thread it started has been joined: nothing when the session ended without error
// (the link dropped it, or the link is stopping), or the error that ended the attempt.
//
// Establishing, it writes the Pairing state when pairing, puts its motion channel into the
// real-time slot and calls LinkShared::begin_session. Afterwards the supervisor cuts the
// session (drop_session), stops the channel in the slot and shuts the socket down, so a runner
// that returns early leaves nothing running but its own threads.
using SessionRunner = std::function<std::expected<void, NetError>(SessionAttempt& attempt)>;

// Everything the peer link needs at start; moved into the supervisor thread.
struct LinkConfig {
  DeviceIdentity identity;
  std::filesystem::path trust_store_path;
  // The computer to dial: a host name or IP address, optionally with ":port"; an IPv6 address
  // bare or as "[addr]:port". None: this side only accepts.
  std::optional<std::string> peer_address;
  // A peer reached by dialing must prove exactly this device id.
  std::optional<std::string> expected_peer_device_id;
  core::BackoffSettings backoff{.initial_delay = core::NetworkConfig::kDefaultReconnectInitialDelay,
                                .max_delay = core::NetworkConfig::kDefaultReconnectMaxDelay,
                                .multiplier = 2.0,
                                .jitter = 0.2,
                                .max_attempts = std::nullopt};
  std::chrono::nanoseconds heartbeat_interval = core::NetworkConfig::kDefaultHeartbeatInterval;
  std::chrono::nanoseconds heartbeat_timeout = core::NetworkConfig::kDefaultHeartbeatTimeout;
  std::chrono::nanoseconds handshake_timeout = std::chrono::seconds(5);
  std::chrono::nanoseconds pairing_timeout = std::chrono::seconds(120);
  // Where the TCP listener binds; none runs no listener.
  std::optional<SocketAddress> listen_addr;
  PairingConfirmer pairing_confirmer;
  // Capacity of the outbound queue; at least 1.
  std::uint64_t queue_capacity = core::NetworkConfig::kDefaultOutboundQueueCapacity;
  // Added to a peer_address that names no port.
  std::uint16_t default_port = core::NetworkConfig::kDefaultPort;

  // Turns a prepared connection into a running session; PeerLink::start fills in the real one
  // (make_session_runner) when this is left empty.
  SessionRunner run_session;
  // Builds each session's real-time motion channel; left empty, motion stays on the reliable
  // link.
  RealtimeFactory realtime;
  // Every wait and deadline of the link, and the telemetry's clock. Must outlive the link.
  const core::Clock* clock = &core::system_clock();
};

}  // namespace brindlepot::net
