#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/wire/message_variants.h"
#include "core/control/telemetry.h"
#include "net/link/link_event.h"
#include "net/link/motion_channel.h"
#include "net/net_error.h"
#include "net/realtime_error.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// What a motion channel being set up needs of the link.
struct RealtimeContext {
  // Received motion goes here as LinkEvent::RealtimeMotion; the channel's thread must never
  // block on it (try_post).
  LinkEventSender events;
  std::shared_ptr<core::Telemetry> telemetry;
};

// Looks, without waiting, whether a channel's set-up has ended: none while it goes on, else
// success or the reason the fallback reports.
using RealtimeReadyPoll = std::function<std::optional<std::expected<void, RealtimeError>>()>;

// A motion channel whose set-up has started.
struct RealtimeSetup {
  std::shared_ptr<MotionChannel> channel;
  // Waits (boundedly) until the channel is active; the error's message is the reason the
  // fallback reports. Left empty, the channel counts as ready at once.
  std::function<std::expected<void, RealtimeError>()> wait_ready;
  // The same answer without waiting, for a session that must not wait on the set-up. Left
  // empty, the channel counts as ready at once.
  RealtimeReadyPoll poll_ready;
};

// The accepting side's channel and the offer that tells the peer how to reach it.
struct RealtimeListening {
  RealtimeSetup setup;
  core::msg::RealtimeOffer offer;
};

// How the session builds its real-time motion channel. The accepting side listens (UDP on
// `bind`) and offers; the dialing side connects to `target` (the peer's IP address with the
// offered port), trusting only the offered certificate and presenting the offered token.
// A member left empty cannot build a channel, so the session falls back to the reliable link.
struct RealtimeFactory {
  using Listen = std::function<std::expected<RealtimeListening, NetError>(const SocketAddress& bind,
                                                                          const RealtimeContext& context)>;
  using Connect = std::function<std::expected<RealtimeSetup, NetError>(
      const SocketAddress& target, const core::msg::RealtimeOffer& offer, const RealtimeContext& context)>;

  Listen listen;
  Connect connect;
};

}  // namespace brindlepot::net
