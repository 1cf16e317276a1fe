#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/core_error.h"
#include "core/wire/message_variants.h"
#include "platform/clipboard_access.h"

namespace brindlepot::app {

// The largest text offered to the peer, in UTF-8 bytes; the wire enforces the same limit.
inline constexpr std::uint64_t kClipboardLimitBytes = 1048576;

// The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view text);

// Why a text received from the peer is not written to the clipboard, in this order of checks.
enum class ClipboardIgnoreReason : std::uint8_t {
  // Its origin is this computer.
  OwnEcho,
  // It is the text handled last.
  Duplicate,
  // Its claimed fingerprint is not the fingerprint of its text.
  HashMismatch,
};

// "OwnEcho", "Duplicate", "HashMismatch": also the log form.
std::string_view clipboard_ignore_reason_name(ClipboardIgnoreReason reason);

// The two messages of one local clipboard change: the offer, then the text.
struct ClipboardChange {
  core::msg::ClipboardOffer offer;
  core::msg::ClipboardText text;
};

// What the clipboard exchange remembers: which text it handled last, so that a text is offered
// once and a received text is not sent back.
struct ClipboardTracker {
  explicit ClipboardTracker(std::string own_device_id) : own_device_id(std::move(own_device_id)) {}

  // Takes the fingerprint of what is on the clipboard when a session starts, so that only later
  // changes are offered. No text counts as the empty text; a read error keeps the old fingerprint.
  void snapshot(platform::ClipboardAccess& clipboard);

  // A local text: the change to send when it is new, nothing when it was handled last, or
  // ClipboardTooLarge (nothing recorded) above the limit. The size is checked before hashing.
  std::expected<std::optional<ClipboardChange>, core::CoreError> offer_local(std::string_view text);
  // A text from the peer: accepted (and remembered) or the reason to ignore it.
  std::expected<void, ClipboardIgnoreReason> accept_remote(std::string_view origin, std::string_view sha256,
                                                           std::string_view text);

  // True the first time an over-limit text is seen, false while the same content stays on the
  // clipboard, so one oversized copy is reported once rather than at every poll. The content is
  // recognised by its length and a fixed sample of its bytes, which costs nothing like a digest of
  // megabytes.
  bool first_rejection(std::string_view text);
  // The clipboard holds something else: the next over-limit text is reported again.
  void forget_rejection() { rejected_content.reset(); }

  std::string own_device_id;
  std::optional<std::string> last_fingerprint;
  // Never reset, so ids keep growing across reconnections.
  std::uint64_t next_change_id = 1;

  struct ContentSample {
    std::size_t size = 0;
    std::string bytes;
    bool operator==(const ContentSample&) const = default;
  };
  std::optional<ContentSample> rejected_content;
};

}  // namespace brindlepot::app
