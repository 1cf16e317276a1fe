#include "core/settings/toml_syntax_error.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/base/utf8.h"

namespace brindlepot::core {
namespace {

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

}  // namespace

std::string toml_syntax_error_text(std::string_view document, std::size_t line, std::size_t column,
                                   std::string_view message) {
  const std::string_view text = nth_line(document, line);
  const std::string number = fmt::format("{}", line);
  const std::string gutter(number.size() + 1, ' ');

  // Walk to the faulty character to learn how many bytes precede it and how long it is.
  const std::size_t chars_before = column > 0 ? column - 1 : 0;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < chars_before && offset < text.size(); ++i) {
    offset += decode_utf8_step(text.substr(offset)).length;
  }
  const std::size_t stretch = offset < text.size() ? decode_utf8_step(text.substr(offset)).length : 1;
  const std::size_t room = text.size() > chars_before ? text.size() - chars_before : 0;
  const std::size_t carets = std::max<std::size_t>(1, std::min(stretch, room));

  std::string out = fmt::format("TOML parse error at line {}, column {}\n", line, column);
  out += gutter + "|\n";
  // Show ill-formed bytes as U+FFFD so the text itself stays valid UTF-8.
  out += number + " | " + utf8_lossy(text) + "\n";
  out += gutter + "|" + std::string(column, ' ') + std::string(carets, '^') + "\n";
  out += message;
  out += '\n';
  return out;
}

}  // namespace brindlepot::core
