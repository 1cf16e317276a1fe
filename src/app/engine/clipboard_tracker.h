#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard_access.h"

namespace brindlepot::app {

// The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view text);

// What the clipboard exchange remembers: which text it handled last, so that a text is offered
// once and a received text is not sent back.
struct ClipboardTracker {
  explicit ClipboardTracker(std::string own_device_id) : own_device_id(std::move(own_device_id)) {}

  // Takes the fingerprint of what is on the clipboard when a session starts, so that only later
  // changes are offered. No text counts as the empty text; a read error keeps the old fingerprint.
  void snapshot(platform::ClipboardAccess& clipboard);

  std::string own_device_id;
  std::optional<std::string> last_fingerprint;
  // Never reset, so ids keep growing across reconnections.
  std::uint64_t next_change_id = 1;
};

}  // namespace brindlepot::app
