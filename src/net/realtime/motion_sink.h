#pragma once

#include <functional>
#include <utility>

#include "core/base/channel.h"
#include "net/realtime/motion_datagram.h"

namespace brindlepot::net {

// What became of one received motion sample handed to the link.
enum class MotionDelivery {
  Delivered,
  Full,          // the link's event channel had no room; the sample is offered again later
  ReceiverGone,  // nobody listens any more: the motion channel stops
};

// Where the motion channel's thread delivers the peer's motion. It is called on that thread and
// must never block.
using MotionSink = std::function<MotionDelivery(const core::msg::MouseMotion&)>;

// A sink over the link's event channel: `make` turns a sample into the channel's event type
// (the link's RealtimeMotion event), offered with try_send.
template <class Event, class Make>
MotionSink motion_sink_for(core::Sender<Event> sender, Make make) {
  return [sender = std::move(sender), make = std::move(make)](const core::msg::MouseMotion& sample) mutable {
    auto sent = sender.try_send(make(sample));
    if (sent) return MotionDelivery::Delivered;
    return sent.error() == core::SendError::Full ? MotionDelivery::Full : MotionDelivery::ReceiverGone;
  };
}

}  // namespace brindlepot::net
