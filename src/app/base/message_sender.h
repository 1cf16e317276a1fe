#pragma once

#include "core/wire/message.h"

namespace brindlepot::app {

// The engine's only way to the peer. The runtime implements it over the peer link: a message the
// link refuses is logged there and dropped, so sending never fails towards the engine and never
// waits beyond the link's own queue lock.
class MessageSender {
 public:
  virtual ~MessageSender() = default;
  virtual void send(core::Message message) = 0;
};

}  // namespace brindlepot::app
