/*
 * Builds QUIC motion channels for a session's link and feeds received motion back into it. Control
 * runs from the factory's two closures through the RealtimeContext overloads to the overloads that
 * do the work, which give QuicMotionChannel a sink made from the link's event sender. The finished
 * channel moves into a shared handle, and setup_of pairs that handle with callbacks for wait_ready
 * and poll_ready. Nothing here waits for set-up to finish: the caller gets the channel first and
 * learns through those callbacks whether it works.
 */
#include "net/realtime/quic_realtime_factory.h"

#include <utility>

#include "core/wire/message.h"

namespace brindlepot::net {

// The sender moves into the closure, so the sink owns it and stays usable after this call returns.
MotionSink realtime_motion_sink(LinkEventSender events) {
  return [events = std::move(events)](const core::msg::MouseMotion& sample) mutable {
    switch (events.try_post(LinkEvent::RealtimeMotion{sample})) {
      case LinkEventSender::Outcome::Posted:
        return MotionDelivery::Delivered;
      case LinkEventSender::Outcome::Full:
      // Stopped is answered like Full: the motion task hears that this sample was not taken, not
      // that the receiver is gone. Gone alone gives that final answer.
      case LinkEventSender::Outcome::Stopped:
        return MotionDelivery::Full;
      case LinkEventSender::Outcome::Gone:
        break;
    }
    return MotionDelivery::ReceiverGone;
  };
}

std::expected<MotionChannelListening, NetError> listen_motion_channel(const SocketAddress& bind_address,
                                                                      std::shared_ptr<core::Telemetry> telemetry,
                                                                      LinkEventSender events,
                                                                      MotionChannelOptions options) {
  auto listening = QuicMotionChannel::listen(bind_address, realtime_motion_sink(std::move(events)),
                                             std::move(telemetry), options);
  if (!listening) return std::unexpected(listening.error());
  // The channel cannot be copied, so it moves to the heap here, where several holders can share
  // the one object.
  return MotionChannelListening{std::make_shared<QuicMotionChannel>(std::move(listening->channel)),
                                std::move(listening->offer)};
}

std::expected<MotionChannelListening, NetError> listen_motion_channel(const SocketAddress& bind_address,
                                                                      const RealtimeContext& context,
                                                                      MotionChannelOptions options) {
  // The context is const, so the telemetry handle and the event sender are copied and the link
  // keeps its own.
  return listen_motion_channel(bind_address, context.telemetry, context.events, options);
}

std::expected<std::shared_ptr<QuicMotionChannel>, NetError> connect_motion_channel(
    const SocketAddress& peer, const core::msg::RealtimeOffer& offer, std::shared_ptr<core::Telemetry> telemetry,
    LinkEventSender events, MotionChannelOptions options) {
  // The offer came from the network; the message reader checks it too, but a caller that built
  // it some other way must not reach the socket with a port of 0 or a token the peer can never
  // accept.
  if (auto valid = core::Message(offer).validate(); !valid) {
    return std::unexpected(NetError::core(valid.error()));
  }
  auto channel =
      QuicMotionChannel::connect(peer, offer, realtime_motion_sink(std::move(events)), std::move(telemetry), options);
  if (!channel) return std::unexpected(channel.error());
  return std::make_shared<QuicMotionChannel>(std::move(*channel));
}

std::expected<std::shared_ptr<QuicMotionChannel>, NetError> connect_motion_channel(const SocketAddress& peer,
                                                                                   const core::msg::RealtimeOffer& offer,
                                                                                   const RealtimeContext& context,
                                                                                   MotionChannelOptions options) {
  return connect_motion_channel(peer, offer, context.telemetry, context.events, options);
}

namespace {

// The closures have to copy the handle before the last assignment moves it away; made after the
// move they would capture null. Each of the three members holds a share, so a stored callback
// keeps the channel alive even after setup.channel is released.
RealtimeSetup setup_of(std::shared_ptr<QuicMotionChannel> channel) {
  RealtimeSetup setup;
  setup.wait_ready = [channel] { return channel->wait_ready(); };
  setup.poll_ready = [channel] { return channel->poll_ready(); };
  setup.channel = std::move(channel);
  return setup;
}

}  // namespace

// Both closures capture the options by value, because they run after this call has returned and
// its parameter is gone.
RealtimeFactory quic_realtime_factory(MotionChannelOptions options) {
  RealtimeFactory factory;
  factory.listen = [options](const SocketAddress& bind,
                             const RealtimeContext& context) -> std::expected<RealtimeListening, NetError> {
    auto listening = listen_motion_channel(bind, context, options);
    if (!listening) return std::unexpected(std::move(listening.error()));
    return RealtimeListening{setup_of(std::move(listening->channel)), listening->offer};
  };
  factory.connect = [options](const SocketAddress& target, const core::msg::RealtimeOffer& offer,
                              const RealtimeContext& context) -> std::expected<RealtimeSetup, NetError> {
    auto channel = connect_motion_channel(target, offer, context, options);
    if (!channel) return std::unexpected(std::move(channel.error()));
    return setup_of(std::move(*channel));
  };
  return factory;
}

}  // namespace brindlepot::net
