#include "core/settings/toml_value_writer.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/base/float_text.h"
#include "core/base/short_escape.h"
#include "core/base/utf8.h"

namespace brindlepot::core::toml_write {
namespace {

std::string repaired_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One U+FFFD per ill-formed byte, not per maximal subpart as utf8_lossy does.
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decode_utf8_step(text.substr(i));
    if (!step.valid) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, step.length);
      i += step.length;
    }
  }
  return out;
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f;
}

struct Traits {
  bool control = false;
  bool line_feed = false;
  bool double_quote = false;
  bool single_quote = false;
  bool backslash = false;
  bool triple_double_quote = false;
  bool triple_single_quote = false;
};

Traits traits_of(std::string_view text) {
  Traits t;
  for (const char c : text) {
    t.control |= is_control(c);
    t.line_feed |= c == '\n';
    t.double_quote |= c == '"';
    t.single_quote |= c == '\'';
    t.backslash |= c == '\\';
  }
  t.triple_double_quote = text.find("\"\"\"") != std::string_view::npos;
  t.triple_single_quote = text.find("'''") != std::string_view::npos;
  return t;
}

std::string with_tabs_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string escaped(std::string_view text, bool multi_line) {
  std::string out;
  out.reserve(text.size() + 8);
  int quote_run = 0;  // unescaped double quotes just written
  for (const char c : text) {
    if (c == '"') {
      // A single-line string escapes every quote; a triple-quoted one only the quote that would
      // complete a closing delimiter.
      if (!multi_line || quote_run == 2) {
        out += "\\\"";
        quote_run = 0;
      } else {
        out.push_back('"');
        ++quote_run;
      }
      continue;
    }
    quote_run = 0;
    if (c == '\n' && multi_line) {
      out.push_back(c);
    } else if (const auto escape = short_escape(c)) {
      out += *escape;
    } else if (is_control(c)) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string quoted_form(std::string_view text) {
  const Traits t = traits_of(text);
  const char* opening_break = t.line_feed ? "\n" : "";
  if (!t.control && !t.line_feed && !t.double_quote && !t.backslash) return "\"" + with_tabs_escaped(text) + "\"";
  if (!t.control && !t.line_feed && !t.single_quote) return "'" + std::string(text) + "'";
  if (!t.control && !t.backslash && !t.triple_double_quote) {
    return "\"\"\"" + std::string(opening_break) + with_tabs_escaped(text) + "\"\"\"";
  }
  if (!t.control && !t.triple_single_quote) return "'''" + std::string(opening_break) + std::string(text) + "'''";
  if (!t.line_feed) return "\"" + escaped(text, false) + "\"";
  return "\"\"\"\n" + escaped(text, true) + "\"\"\"";
}

#ifdef _WIN32
std::expected<std::string, InvalidValue> utf16_to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    if (code >= 0xd800 && code <= 0xdbff) {
      if (i + 1 >= text.size()) return std::unexpected(InvalidValue(std::string(kPathNotUnicode)));
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low < 0xdc00 || low > 0xdfff) return std::unexpected(InvalidValue(std::string(kPathNotUnicode)));
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
      ++i;
    } else if (code >= 0xdc00 && code <= 0xdfff) {
      return std::unexpected(InvalidValue(std::string(kPathNotUnicode)));
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xe0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xf0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
  }
  return out;
}
#endif

// The TOML reader refuses a number of more than 126 characters, so a float whose plain digits
// run longer (beyond about 1e100 or below 1e-100) is written with an exponent instead.
constexpr std::size_t kLongestPlainFloat = 100;

std::string shortest_exponent_form(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  if (error != std::errc{}) return "0.0";
  std::string text(buffer.data(), end);
  // "1.5e+300" reads fine, but "1.5e300" is how people write it.
  if (const std::size_t plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  return text;
}

}  // namespace

std::string unsigned_integer(std::uint64_t value) {
  return fmt::format("{}", value);
}

std::string duration_ms(std::chrono::milliseconds value) {
  if (value.count() < 0) return "0";
  return fmt::format("{}", value.count());
}

std::string f64(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text = shortest_plain_decimal(value);
  if (text.size() > kLongestPlainFloat) return shortest_exponent_form(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string flag(bool value) {
  return value ? "true" : "false";
}

std::string string(std::string_view text) {
  if (is_valid_utf8(text)) return quoted_form(text);
  return quoted_form(repaired_utf8(text));
}

std::string choice(std::string_view name) {
  return string(name);
}

std::string ip_address(const IpAddress& address) {
  return string(address.to_string());
}

std::expected<std::string, InvalidValue> path_utf8(const std::filesystem::path& value) {
#ifdef _WIN32
  return utf16_to_utf8(value.native());
#else
  const std::string& bytes = value.native();
  if (!is_valid_utf8(bytes)) return std::unexpected(InvalidValue(std::string(kPathNotUnicode)));
  return bytes;
#endif
}

std::expected<std::string, InvalidValue> path(const std::filesystem::path& value) {
  auto text = path_utf8(value);
  if (!text) return text;
  return string(*text);
}

}  // namespace brindlepot::core::toml_write
