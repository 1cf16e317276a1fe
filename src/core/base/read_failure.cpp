/*
 * Builds the failure texts for reading named or typed values, and records where in the input a
 * failure happened. The text functions word the message, read_failure wraps it with an empty path,
 * and each enclosing reader can add its key through within. The found functions describe the
 * offending value for the invalid type and value texts.
 */
#include "core/base/read_failure.h"

#include <fmt/format.h>

#include "core/base/float_text.h"
#include "core/base/utf8.h"

namespace brindlepot::core {

ReadFailure ReadFailure::within(std::string_view key) && {
  // Keys go in at the front because the path grows from the inside out: within("port") and then
  // within("server") gives "server.port".
  path.insert(path.begin(), std::string(key));
  return std::move(*this);
}

std::string ReadFailure::dotted_path() const {
  std::string out;
  for (const std::string& key : path) {
    if (!out.empty()) out.push_back('.');
    out += key;
  }
  return out;
}

// The text always ends in a newline; with a path, "bad" becomes "bad", then "in `server.port`" on
// its own line.
std::string ReadFailure::keyed_text() const {
  std::string out = message + "\n";
  if (!path.empty()) out += "in `" + dotted_path() + "`\n";
  return out;
}

std::unexpected<ReadFailure> read_failure(std::string message) {
  return std::unexpected(ReadFailure{std::move(message), {}});
}

// Three names give "one of `a`, `b`, `c`". An empty list would leave a bare "one of ", so the
// callers here handle that case first.
std::string quoted_name_list(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> names) {
  // The name comes from the input and may be long, so it is shortened before it is quoted.
  const std::string shown = cut_utf8_chars(name, kQuotedTextChars);
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", shown);
  return fmt::format("unknown variant `{}`, expected {}", shown, quoted_name_list(names));
}

std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys) {
  const std::string shown = cut_utf8_chars(key, kQuotedTextChars);
  if (keys.empty()) return fmt::format("unknown field `{}`, there are no fields", shown);
  return fmt::format("unknown field `{}`, expected {}", shown, quoted_name_list(keys));
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value_text(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length_text(std::uint64_t count, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", count, expected);
}

std::string missing_field_text(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field_text(std::string_view key) {
  return fmt::format("duplicate field `{}`", cut_utf8_chars(key, kQuotedTextChars));
}

namespace found {

std::string boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string integer(std::int64_t value) { return fmt::format("integer `{}`", value); }

std::string integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }

std::string floating_point(double value) { return fmt::format("floating point `{}`", float_display_text(value)); }

// Shortens the text first and escapes afterwards, so an escape sequence is never cut in half and
// the result may be longer than the limit.
std::string string(std::string_view text) {
  std::string out = "string \"";
  for (const char c : cut_utf8_chars(text, kQuotedTextChars)) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace found

}  // namespace brindlepot::core
