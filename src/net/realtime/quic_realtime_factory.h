#pragma once

#include <expected>
#include <memory>

#include "core/control/telemetry.h"
#include "net/link/link_event.h"
#include "net/link/realtime_factory.h"
#include "net/net_error.h"
#include "net/realtime/quic_motion_channel.h"
#include "net/realtime/motion_channel_options.h"
#include "net/realtime/motion_sink.h"
#include "net/sockets/socket_address.h"

// How a session's link makes its QUIC motion channel. The channels come as shared handles: the
// link keeps the running one in its real-time slot as a std::shared_ptr<MotionChannel>, while the
// negotiation, which needs wait_ready, holds the concrete type until then.
namespace brindlepot::net {

// A sink that hands received motion to the link: never blocks. While the runtime's event channel
// is full the sample is refused, and the motion task keeps it (only the newest) to offer again.
MotionSink realtime_motion_sink(LinkEventSender events);

// The accepting side's channel and the offer to send the peer.
struct MotionChannelListening {
  std::shared_ptr<QuicMotionChannel> channel;
  core::msg::RealtimeOffer offer;
};

// Listens for the peer's QUIC connection on `bind_address` (the link's listen address, or the
// unspecified address of the peer's family with port 0), with a new certificate and token. The
// peer's motion arrives as LinkEvent::RealtimeMotion through `events`.
std::expected<MotionChannelListening, NetError> listen_motion_channel(const SocketAddress& bind_address,
                                                                      std::shared_ptr<core::Telemetry> telemetry,
                                                                      LinkEventSender events,
                                                                      MotionChannelOptions options = {});
// The same with the telemetry and event channel the link gives its real-time factory.
std::expected<MotionChannelListening, NetError> listen_motion_channel(const SocketAddress& bind_address,
                                                                      const RealtimeContext& context,
                                                                      MotionChannelOptions options = {});

// Connects to the peer's IP (the port of `peer` is ignored, its IPv6 scope kept) at the offered
// UDP port, trusting only the offered certificate and presenting the offered token. An offer
// that could never work (no port, a token of the wrong size, no certificate) is refused with
// NetError::Core before anything is opened.
std::expected<std::shared_ptr<QuicMotionChannel>, NetError> connect_motion_channel(
    const SocketAddress& peer, const core::msg::RealtimeOffer& offer, std::shared_ptr<core::Telemetry> telemetry,
    LinkEventSender events, MotionChannelOptions options = {});
std::expected<std::shared_ptr<QuicMotionChannel>, NetError> connect_motion_channel(const SocketAddress& peer,
                                                                                   const core::msg::RealtimeOffer& offer,
                                                                                   const RealtimeContext& context,
                                                                                   MotionChannelOptions options = {});

// The link's real-time seam filled with QUIC channels: what a running program negotiates with.
RealtimeFactory quic_realtime_factory(MotionChannelOptions options = {});

}  // namespace brindlepot::net
