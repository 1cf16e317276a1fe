#pragma once

#include <memory>
#include <string_view>

#include "app/base/message_sender.h"
#include "net/link/peer_link.h"

namespace brindlepot::app {

inline constexpr std::string_view kOutboundRefusedText = "could not queue an outbound message";

// The runtime's MessageSender: hands each message to the peer link. A message the link refuses
// (invalid, session not ready, queue full) is logged at debug level with the link's error and
// dropped: the caller never sees a failure and never waits beyond the link's own queue lock.
class LinkMessageSender final : public MessageSender {
 public:
  explicit LinkMessageSender(net::LinkSender link) : link_(std::move(link)) {}

  void send(core::Message message) override;

 private:
  net::LinkSender link_;
};

}  // namespace brindlepot::app
