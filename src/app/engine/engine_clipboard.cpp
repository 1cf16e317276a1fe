// Clipboard sharing: a new local text is offered to the peer once, and the peer's text is checked
// against this computer's identity, its claimed fingerprint and the last text handled before it is
// written here.
#include <string>

#include "app/engine/engine.h"
#include "core/base/log.h"

namespace brindlepot::app {

void Engine::poll_local_clipboard() {
  if (!config_.clipboard_enabled) return;
  auto read = adapter_->clipboard().read_text();
  if (!read) {
    core::log::debug(kEngineLogTarget, "could not read the clipboard", {{"error", read.error().message()}});
    return;
  }
  if (!*read) {
    clipboard_.forget_rejection();
    return;
  }
  const std::string& text = **read;
  auto change = clipboard_.offer_local(text);
  if (!change) {
    // Refused at every poll while it stays there, but reported only once for that content.
    if (!clipboard_.first_rejection(text)) return;
    const std::string error = change.error().message();
    core::log::info(kEngineLogTarget, "local clipboard content was not synchronised", {{"error", error}});
    outputs_.push(EngineOutput::ErrorNotice{"clipboard_rejected", error});
    return;
  }
  if (!*change) return;
  send((*change)->offer);
  send(std::move((*change)->text));
  core::log::info(kEngineLogTarget, "clipboard content offered to the peer", {{"bytes", text.size()}});
  outputs_.push(EngineOutput::ClipboardSent{text.size()});
  test_drive_.clipboard_shared = true;
}

void Engine::receive_clipboard_text(const core::msg::ClipboardText& text) {
  if (!config_.clipboard_enabled) return;
  if (auto accepted = clipboard_.accept_remote(text.origin, text.sha256, text.text); !accepted) {
    core::log::debug(kEngineLogTarget, "ignored inbound clipboard content",
                     {{"reason", clipboard_ignore_reason_name(accepted.error())}});
    return;
  }
  // The text counts as handled from here on: a failed write is not retried.
  if (auto written = adapter_->clipboard().write_text(text.text); !written) {
    const std::string error = written.error().message();
    core::log::warn(kEngineLogTarget, "could not write the clipboard", {{"error", error}});
    outputs_.push(EngineOutput::ErrorNotice{"clipboard_write_failed", error});
    return;
  }
  core::log::info(kEngineLogTarget, "clipboard content applied from the peer", {{"bytes", text.text.size()}});
  outputs_.push(EngineOutput::ClipboardReceived{text.text.size()});
  test_drive_.clipboard_shared = true;
}

}  // namespace brindlepot::app
