#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/wire/message_values.h"
#include "core/control/telemetry.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// Where the link stands. Only the supervisor changes it (the session it runs writes Pairing and
// Connected on its behalf).
enum class ConnectionState : std::uint8_t {
  Idle,         // not started, or the supervisor has left its loop
  Listening,    // between attempts: waiting for an accepted connection or the next dial
  Connecting,   // dialing the configured peer
  Handshaking,  // a socket is being turned into a session
  Pairing,      // the two users are comparing the pairing code
  Connected,    // a session runs (and stays shown until the next attempt begins)
  Failed,       // the last attempt or session ended with an error
};

// "idle", "listening", … for logs.
std::string_view connection_state_name(ConnectionState state);

// The part of the link's status that persists between reads, kept under the "status mutex".
struct LinkStatusRecord {
  ConnectionState state = ConnectionState::Idle;
  // The back-off attempt counter at the last wait.
  std::uint32_t reconnect_attempt = 0;
  // The last heartbeat round trip of the running session, whole milliseconds rounded up.
  std::optional<std::uint64_t> round_trip_ms;
  // The last session's peer; kept after the session ends.
  std::optional<std::string> peer_device_id;
  std::optional<std::string> peer_device_name;
  // The running session's peer address; none between sessions.
  std::optional<SocketAddress> peer_addr;
  std::optional<core::Platform> peer_platform;
  // Text of the last failure; cleared when a session starts.
  std::optional<std::string> last_error;

  friend bool operator==(const LinkStatusRecord&, const LinkStatusRecord&) = default;
};

// A copy of the link's state for display.
struct LinkStatus : LinkStatusRecord {
  std::uint64_t queue_len = 0;
  // The queue's coalesced motion plus the real-time mailbox's replaced samples (saturating).
  std::uint64_t coalesced = 0;
  std::uint64_t pushed = 0;
  std::uint64_t dropped = 0;
  bool realtime_active = false;
  core::MotionStats telemetry;
};

}  // namespace brindlepot::net
