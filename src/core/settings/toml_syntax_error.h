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
// what is left of the line and never fewer than one.
std::string toml_syntax_error_text(std::string_view document, std::size_t line, std::size_t column,
                                   std::string_view message);

}  // namespace brindlepot::core
