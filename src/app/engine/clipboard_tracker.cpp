#include "app/engine/clipboard_tracker.h"

#include "core/sha256.h"

namespace brindlepot::app {

std::string sha256_hex(std::string_view text) {
  return core::to_hex(core::sha256(text));
}

void ClipboardTracker::snapshot(platform::ClipboardAccess& clipboard) {
  auto text = clipboard.read_text();
  if (!text) return;
  last_fingerprint = sha256_hex(text->value_or(std::string()));
}

}  // namespace brindlepot::app
