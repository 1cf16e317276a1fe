#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindlepot::core {

// The positioned text of a syntax error in a settings file, every line ending in a line break:
//
//   TOML parse error at line 1, column 5
//     |
//   1 | a = ?
//     |     ^
//   <message>
//
// `line` and `column` count from 1, the column in characters of that line (a line that does not
// exist shows as empty). The carets cover the character at the fault, one per byte, capped by
// what is left of the line and never fewer than one. A line longer than kLineWindowChars
// characters is shown as that many around the fault, "…" marking each cut end, and a message
// longer than kMessageChars is cut the same way, so the text never grows with the file.
inline constexpr std::size_t kLineWindowChars = 80;
inline constexpr std::size_t kMessageChars = 200;
std::string toml_syntax_error_text(std::string_view document, std::size_t line, std::size_t column,
                                   std::string_view message);

}  // namespace brindlepot::core
