#include "core/settings/toml_syntax_error.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/base/utf8.h"

namespace brindlepot::core {
namespace {

constexpr char kEllipsis[] = "\u2026";

std::string_view nth_line(std::string_view document, std::size_t line) {
  for (std::size_t n = 1; n < line; ++n) {
    const std::size_t end = document.find('\n');
    if (end == std::string_view::npos) return {};
    document.remove_prefix(end + 1);
  }
  document = document.substr(0, document.find('\n'));
  if (!document.empty() && document.back() == '\r') document.remove_suffix(1);
  return document;
}

// Byte offset in `text` after `count` characters from `offset` (or the end of the text).
std::size_t skip_chars(std::string_view text, std::size_t offset, std::size_t count) {
  for (std::size_t i = 0; i < count && offset < text.size(); ++i) offset += decode_utf8_step(text.substr(offset)).length;
  return offset;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) offset += decode_utf8_step(text.substr(offset)).length;
  return count;
}

}  // namespace

std::string toml_syntax_error_text(std::string_view document, std::size_t line, std::size_t column,
                                   std::string_view message) {
  const std::string_view text = nth_line(document, line);
  const std::string number = fmt::format("{}", line);
  const std::string gutter(number.size() + 1, ' ');

  // Walk to the faulty character to learn how many bytes precede it and how long it is.
  const std::size_t chars_before = column > 0 ? column - 1 : 0;
  const std::size_t offset = skip_chars(text, 0, chars_before);
  const std::size_t stretch = offset < text.size() ? decode_utf8_step(text.substr(offset)).length : 1;
  const std::size_t room = text.size() > chars_before ? text.size() - chars_before : 0;
  const std::size_t carets = std::max<std::size_t>(1, std::min(stretch, room));

  // A long line is shown as a window around the fault, so that the text stays small however
  // long the line: a file of one huge line would otherwise be quoted whole, and padded again in
  // the caret line.
  std::string shown;
  std::size_t indent = column;
  const std::size_t total = count_chars(text);
  if (total <= kLineWindowChars) {
    shown = text;
  } else {
    const std::size_t fault = std::min(chars_before, total);
    const std::size_t first = std::min(fault > kLineWindowChars / 2 ? fault - kLineWindowChars / 2 : 0,
                                       total - kLineWindowChars);
    const std::size_t begin = skip_chars(text, 0, first);
    const std::size_t end = skip_chars(text, begin, kLineWindowChars);
    if (first > 0) shown = kEllipsis;
    shown += text.substr(begin, end - begin);
    if (end < text.size()) shown += kEllipsis;
    indent = std::min(column, total + 1) - first + (first > 0 ? 1 : 0);
  }

  std::string out = fmt::format("TOML parse error at line {}, column {}\n", line, column);
  out += gutter + "|\n";
  // Show ill-formed bytes as U+FFFD so the text itself stays valid UTF-8.
  out += number + " | " + utf8_lossy(shown) + "\n";
  out += gutter + "|" + std::string(indent, ' ') + std::string(carets, '^') + "\n";
  out += cut_utf8_chars(message, kMessageChars);
  out += '\n';
  return out;
}

}  // namespace brindlepot::core
