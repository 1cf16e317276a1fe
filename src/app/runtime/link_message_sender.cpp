#include "app/runtime/link_message_sender.h"

#include <utility>

#include "app/diagnostics/runtime_log.h"
#include "core/base/log.h"

namespace brindlepot::app {

void LinkMessageSender::send(core::Message message) {
  if (auto sent = link_.send(std::move(message)); !sent) {
    core::log::debug(kRuntimeLogTarget, kOutboundRefusedText, {{"error", sent.error().message()}});
  }
}

}  // namespace brindlepot::app
