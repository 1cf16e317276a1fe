#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/base/channel.h"
#include "core/control/telemetry.h"
#include "net/realtime/motion_channel_options.h"
#include "net/realtime/motion_mailbox.h"
#include "net/realtime/motion_sink.h"
#include "net/realtime/quic_connection.h"
#include "net/realtime/quic_tls.h"
#include "net/realtime_error.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {

// Success, or why the negotiation falls back to the reliable channel.
using MotionSetupResult = std::expected<void, RealtimeError>;

struct MotionAcceptRole {
  QuicTlsConfig server;
};
struct MotionDialRole {
  QuicTlsConfig client;
  SocketAddress target;
};
using MotionRole = std::variant<MotionAcceptRole, MotionDialRole>;

// Everything the motion thread is given.
struct MotionTaskContext {
  UdpSocket socket;  // bound and non-blocking
  MotionRole role;
  std::vector<std::uint8_t> token;
  core::Sender<MotionSetupResult> setup_result;
  MotionSink events;
  std::shared_ptr<core::Telemetry> telemetry;
  std::shared_ptr<MotionMailbox> mailbox;
  std::shared_ptr<std::atomic<bool>> stop_requested;
  MotionChannelOptions options;
};

// What the accepting side makes of the dialing side's first stream (`in`, none before it
// opened one): Accepted only for exactly `token` followed by the end of the stream; Refused for
// anything else once it is certain (a reset, more bytes than a token, other bytes at the end);
// Pending while more may come.
enum class TokenVerdict { Pending, Accepted, Refused };
TokenVerdict judge_motion_token(const QuicConnection::StreamIn* in, std::span<const std::uint8_t> token);

// Whether a packet from `from` may reach the endpoint: peers are on the local network only, and
// the dialing side (`dial_target` set) listens to its target alone.
bool motion_source_allowed(const SocketAddress& from, const SocketAddress* dial_target);

// The body of the motion thread: sets up one authenticated QUIC connection on the socket,
// reports the set-up result once, then exchanges motion datagrams until stopped or the
// connection or the link's event channel goes away.
void run_motion_task(MotionTaskContext context);

}  // namespace brindlepot::net
