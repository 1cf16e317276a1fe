#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace brindlepot::windows {

// Plain Unicode text on the system clipboard (CF_UNICODETEXT), as UTF-8.
// Reading gives nothing when the clipboard holds no text.
std::expected<std::optional<std::string>, std::error_code> read_clipboard_text();
std::expected<void, std::error_code> write_clipboard_text(std::string_view text);

}  // namespace brindlepot::windows
