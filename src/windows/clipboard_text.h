#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard_access.h"
#include "platform/clipboard_failure.h"

namespace brindlepot::windows {

// Plain Unicode text on the system clipboard (CF_UNICODETEXT), as UTF-8. Nothing is retried: a
// clipboard another program holds open fails at once as Occupied.
// Reading gives nothing when the clipboard holds no text (empty, or only an image).
std::expected<std::optional<std::string>, platform::ClipboardFailure> read_clipboard_text();
std::expected<void, platform::ClipboardFailure> write_clipboard_text(std::string_view text);

// The Windows ClipboardAccess over those two.
class WindowsClipboard final : public platform::ClipboardAccess {
 public:
  platform::PlatformResult<std::optional<std::string>> read_text() override;
  platform::PlatformResult<> write_text(std::string_view text) override;
};

}  // namespace brindlepot::windows
