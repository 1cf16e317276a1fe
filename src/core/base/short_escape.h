#pragma once

#include <optional>
#include <string_view>

namespace brindlepot::core {

// The two-character escape that JSON strings and TOML basic strings share for `c`:
// \" \\ \b \t \n \f \r; none for any other character.
constexpr std::optional<std::string_view> short_escape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return std::nullopt;
  }
}

// The other way, for readers: what the letter after a backslash in a JSON string stands for
// (" \\ / b f n r t); none for \\u and for anything else.
constexpr std::optional<char> json_simple_escape(char letter) {
  switch (letter) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

}  // namespace brindlepot::core
