#include "net/identity/state_json.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "core/base/debug_text.h"
#include "core/base/hex.h"
#include "core/wire/json_writer.h"
#include "core/base/read_failure.h"
#include "core/base/short_escape.h"
#include "core/base/utf8.h"

namespace brindlepot::net {
namespace {

constexpr int kMaxDepth = 128;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// ---- writer ----

void StateJsonWriter::begin_object() {
  out_ += '{';
  has_fields_.push_back(false);
}

void StateJsonWriter::end_object() {
  const bool had_fields = has_fields_.back();
  has_fields_.pop_back();
  if (had_fields && layout_ == Layout::Pretty) {
    out_ += '\n';
    out_.append(2 * has_fields_.size(), ' ');
  }
  out_ += '}';
}

void StateJsonWriter::key(std::string_view name) {
  if (has_fields_.back()) out_ += ',';
  has_fields_.back() = true;
  if (layout_ == Layout::Compact) {
    value(name);
    out_ += ':';
    return;
  }
  out_ += '\n';
  out_.append(2 * has_fields_.size(), ' ');
  value(name);
  out_ += ": ";
}

void StateJsonWriter::value(std::string_view text) {
  // The file is refused as a whole, so the writer's stand-in for ill-formed bytes never lands.
  if (!core::is_valid_utf8(text) && fault_.empty()) fault_ = "string is not valid UTF-8";
  core::append_json_string(out_, text);
}

void StateJsonWriter::value(std::uint64_t number) {
  out_ += std::to_string(number);
}

std::expected<std::string, JsonError> StateJsonWriter::finish() && {
  if (!fault_.empty()) return std::unexpected(JsonError{fault_});
  return std::move(out_);
}

// ---- reader ----

struct StateJsonReader::Number {
  enum class Kind { Unsigned, Negative, Fraction } kind;
  std::uint64_t value = 0;
  std::string_view text;
};

StateJsonReader::StateJsonReader(std::string_view text, bool quote_values) : text_(text), quote_values_(quote_values) {}

JsonError StateJsonReader::error(std::string_view message) const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  const std::size_t end = std::min(pos_, text_.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return JsonError{fmt::format("{} at line {} column {}", message, line, end - line_start)};
}

JsonError StateJsonReader::error_at_next(std::string_view message) {
  if (!at_end()) ++pos_;
  return error(message);
}

void StateJsonReader::skip_space() {
  while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
}

StateJsonReader::Result StateJsonReader::enter() {
  if (++depth_ > kMaxDepth) return std::unexpected(error_at_next("recursion limit exceeded"));
  ++pos_;
  return {};
}

StateJsonReader::Result StateJsonReader::expect_ident(std::string_view ident) {
  for (const char c : ident) {
    if (at_end()) return std::unexpected(error("EOF while parsing a value"));
    if (peek() != c) return std::unexpected(error_at_next("expected ident"));
    ++pos_;
  }
  return {};
}

StateJsonReader::Result StateJsonReader::parse_string(std::string& out) {
  ++pos_;  // opening quote
  out.clear();
  for (;;) {
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    const char c = text_[pos_++];
    if (c == '"') return {};
    if (static_cast<unsigned char>(c) < 0x20) {
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    const char e = text_[pos_++];
    if (const std::optional<char> simple = core::json_simple_escape(e)) {
      out += *simple;
      continue;
    }
    switch (e) {
      case 'u': {
        auto read4 = [&]() -> std::expected<std::uint32_t, JsonError> {
          std::uint32_t value = 0;
          for (int k = 0; k < 4; ++k) {
            if (at_end()) return std::unexpected(error("EOF while parsing a string"));
            const int d = core::hex_digit_value(text_[pos_++]);
            if (d < 0) return std::unexpected(error("invalid escape"));
            value = (value << 4) | static_cast<std::uint32_t>(d);
          }
          return value;
        };
        auto first = read4();
        if (!first) return std::unexpected(first.error());
        std::uint32_t cp = *first;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") return std::unexpected(error("unexpected end of hex escape"));
          pos_ += 2;
          auto second = read4();
          if (!second) return std::unexpected(second.error());
          if (*second < 0xDC00 || *second > 0xDFFF) {
            return std::unexpected(error("lone leading surrogate in hex escape"));
          }
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
        }
        core::append_utf8(out, cp);
        break;
      }
      default:
        return std::unexpected(error("invalid escape"));
    }
  }
}

std::expected<StateJsonReader::Number, JsonError> StateJsonReader::parse_number() {
  const std::size_t start = pos_;
  Number number{Number::Kind::Unsigned, 0, {}};
  if (peek() == '-') {
    number.kind = Number::Kind::Negative;
    ++pos_;
  }
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  if (peek() == '0') {
    ++pos_;
    if (!at_end() && is_digit(peek())) return std::unexpected(error_at_next("invalid number"));
  } else if (is_digit(peek())) {
    while (!at_end() && is_digit(peek())) ++pos_;
  } else {
    return std::unexpected(error_at_next("invalid number"));
  }
  bool fraction = false;
  if (!at_end() && peek() == '.') {
    fraction = true;
    ++pos_;
    if (at_end()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(peek())) return std::unexpected(error_at_next("invalid number"));
    while (!at_end() && is_digit(peek())) ++pos_;
  }
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    fraction = true;
    ++pos_;
    if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
    if (at_end()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(peek())) return std::unexpected(error_at_next("invalid number"));
    while (!at_end() && is_digit(peek())) ++pos_;
  }
  number.text = text_.substr(start, pos_ - start);
  if (fraction) {
    number.kind = Number::Kind::Fraction;
    return number;
  }
  const std::string_view digits = number.kind == Number::Kind::Negative ? number.text.substr(1) : number.text;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number.value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) {
    // Beyond 64 bits: only a float could hold it.
    number.kind = Number::Kind::Fraction;
  } else if (number.kind == Number::Kind::Negative && number.value == 0) {
    number.kind = Number::Kind::Unsigned;  // -0 is zero
  }
  return number;
}

StateJsonReader::Result StateJsonReader::skip_value() {
  skip_space();
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  const char c = peek();
  if (c == '"') {
    std::string ignored;
    return parse_string(ignored);
  }
  if (c == 't') return expect_ident("true");
  if (c == 'f') return expect_ident("false");
  if (c == 'n') return expect_ident("null");
  if (c == '-' || is_digit(c)) {
    auto number = parse_number();
    if (!number) return std::unexpected(number.error());
    return {};
  }
  if (c == '[') {
    if (auto entered = enter(); !entered) return entered;
    skip_space();
    if (at_end()) return std::unexpected(error("EOF while parsing a list"));
    if (peek() == ']') {
      ++pos_;
      --depth_;
      return {};
    }
    for (;;) {
      if (auto item = skip_value(); !item) return item;
      skip_space();
      if (at_end()) return std::unexpected(error("EOF while parsing a list"));
      const char next = text_[pos_++];
      if (next == ']') break;
      if (next != ',') return std::unexpected(error("expected `,` or `]`"));
      skip_space();
      if (!at_end() && peek() == ']') return std::unexpected(error_at_next("trailing comma"));
    }
    --depth_;
    return {};
  }
  if (c == '{') {
    return read_map([](std::string, StateJsonReader& reader) { return reader.skip_value(); });
  }
  return std::unexpected(error_at_next("expected value"));
}

JsonError StateJsonReader::invalid_type(std::string_view expected) {
  auto describe = [&](std::string_view kind, std::string_view shown) {
    if (!quote_values_ || shown.empty()) return error(core::invalid_type_text(kind, expected));
    return error(core::invalid_type_text(fmt::format("{} {}", kind, shown), expected));
  };
  skip_space();
  if (at_end()) return error("EOF while parsing a value");
  const char c = peek();
  if (c == '"') {
    std::string value;
    if (auto parsed = parse_string(value); !parsed) return parsed.error();
    return describe("string", core::debug_quoted(value));
  }
  if (c == 't' || c == 'f') {
    const bool value = c == 't';
    if (auto parsed = expect_ident(value ? "true" : "false"); !parsed) return parsed.error();
    return describe("boolean", value ? "`true`" : "`false`");
  }
  if (c == 'n') {
    if (auto parsed = expect_ident("null"); !parsed) return parsed.error();
    return describe(core::found::kNull, "");
  }
  if (c == '-' || is_digit(c)) {
    auto number = parse_number();
    if (!number) return number.error();
    const auto kind = number->kind == Number::Kind::Fraction ? "floating point" : "integer";
    return describe(kind, fmt::format("`{}`", number->text));
  }
  if (c == '[') return error_at_next(core::invalid_type_text(core::found::kSequence, expected));
  if (c == '{') return error_at_next(core::invalid_type_text(core::found::kMap, expected));
  return error_at_next("expected value");
}

StateJsonReader::Result StateJsonReader::read_string(std::string& out) {
  skip_space();
  if (at_end() || peek() != '"') return std::unexpected(invalid_type("a string"));
  if (auto parsed = parse_string(out); !parsed) return parsed;
  if (!core::is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
  return {};
}

StateJsonReader::Result StateJsonReader::read_bool(bool& out) {
  skip_space();
  if (!at_end() && (peek() == 't' || peek() == 'f')) {
    const bool value = peek() == 't';
    if (auto parsed = expect_ident(value ? "true" : "false"); !parsed) return parsed;
    out = value;
    return {};
  }
  return std::unexpected(invalid_type("a boolean"));
}

StateJsonReader::Result StateJsonReader::read_unsigned(std::uint64_t& out, std::uint64_t max,
                                                       std::string_view type_name) {
  skip_space();
  if (at_end() || !(peek() == '-' || is_digit(peek()))) return std::unexpected(invalid_type(type_name));
  auto number = parse_number();
  if (!number) return std::unexpected(number.error());
  const std::string shown = quote_values_ ? fmt::format(" `{}`", number->text) : "";
  switch (number->kind) {
    case Number::Kind::Fraction:
      return std::unexpected(error(core::invalid_type_text(fmt::format("floating point{}", shown), type_name)));
    case Number::Kind::Negative:
      return std::unexpected(error(core::invalid_value_text(fmt::format("integer{}", shown), type_name)));
    case Number::Kind::Unsigned:
      if (number->value > max) {
        return std::unexpected(error(core::invalid_value_text(fmt::format("integer{}", shown), type_name)));
      }
      out = number->value;
      return {};
  }
  return {};
}

StateJsonReader::Result StateJsonReader::read_u8(std::uint8_t& out) {
  std::uint64_t value = 0;
  if (auto read = read_unsigned(value, std::numeric_limits<std::uint8_t>::max(), "u8"); !read) return read;
  out = static_cast<std::uint8_t>(value);
  return {};
}

StateJsonReader::Result StateJsonReader::read_u16(std::uint16_t& out) {
  std::uint64_t value = 0;
  if (auto read = read_unsigned(value, std::numeric_limits<std::uint16_t>::max(), "u16"); !read) return read;
  out = static_cast<std::uint16_t>(value);
  return {};
}

StateJsonReader::Result StateJsonReader::read_u64(std::uint64_t& out) {
  return read_unsigned(out, std::numeric_limits<std::uint64_t>::max(), "u64");
}

StateJsonReader::Result StateJsonReader::read_map(
    const std::function<Result(std::string key, StateJsonReader&)>& entry) {
  skip_space();
  if (at_end() || peek() != '{') return std::unexpected(invalid_type("a map"));
  if (auto entered = enter(); !entered) return entered;
  skip_space();
  if (at_end()) return std::unexpected(error("EOF while parsing an object"));
  if (peek() == '}') {
    ++pos_;
    --depth_;
    return {};
  }
  for (;;) {
    skip_space();
    if (at_end()) return std::unexpected(error("EOF while parsing an object"));
    if (peek() != '"') return std::unexpected(error_at_next("key must be a string"));
    std::string key;
    if (auto parsed = parse_string(key); !parsed) return parsed;
    skip_space();
    if (at_end()) return std::unexpected(error("EOF while parsing an object"));
    if (text_[pos_++] != ':') return std::unexpected(error("expected `:`"));
    if (auto value = entry(std::move(key), *this); !value) return value;
    skip_space();
    if (at_end()) return std::unexpected(error("EOF while parsing an object"));
    const char next = text_[pos_++];
    if (next == '}') break;
    if (next != ',') return std::unexpected(error("expected `,` or `}`"));
    skip_space();
    if (!at_end() && peek() == '}') return std::unexpected(error_at_next("trailing comma"));
  }
  --depth_;
  return {};
}

StateJsonReader::Result StateJsonReader::read_object_fields(std::string_view, std::span<const Field> fields) {
  std::vector<bool> seen(fields.size(), false);
  auto read = read_map([&](std::string key, StateJsonReader& reader) -> Result {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      if (seen[i]) return std::unexpected(reader.error(core::duplicate_field_text(key)));
      seen[i] = true;
      return fields[i].read(reader);
    }
    return reader.skip_value();
  });
  if (!read) return read;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return std::unexpected(error(core::missing_field_text(fields[i].name)));
    }
  }
  return {};
}

StateJsonReader::Result StateJsonReader::read_array_fields(std::string_view record, std::span<const Field> fields) {
  if (auto entered = enter(); !entered) return entered;
  std::size_t count = 0;
  skip_space();
  if (at_end()) return std::unexpected(error("EOF while parsing a list"));
  bool closed = false;
  if (peek() == ']') {
    ++pos_;
    closed = true;
  }
  while (!closed) {
    if (count == fields.size()) return std::unexpected(error_at_next("trailing characters"));
    if (auto value = fields[count].read(*this); !value) return value;
    ++count;
    skip_space();
    if (at_end()) return std::unexpected(error("EOF while parsing a list"));
    const char next = text_[pos_++];
    if (next == ']') break;
    if (next != ',') return std::unexpected(error("expected `,` or `]`"));
    skip_space();
    if (!at_end() && peek() == ']') return std::unexpected(error_at_next("trailing comma"));
  }
  --depth_;
  for (std::size_t i = count; i < fields.size(); ++i) {
    if (fields[i].required) {
      return std::unexpected(
          error(core::invalid_length_text(count, fmt::format("{} with {} elements", record, fields.size()))));
    }
  }
  return {};
}

StateJsonReader::Result StateJsonReader::read_record(std::string_view record, std::span<const Field> fields) {
  skip_space();
  if (!at_end() && peek() == '{') return read_object_fields(record, fields);
  if (!at_end() && peek() == '[') return read_array_fields(record, fields);
  return std::unexpected(invalid_type(record));
}

StateJsonReader::Result StateJsonReader::finish() {
  skip_space();
  if (!at_end()) return std::unexpected(error_at_next("trailing characters"));
  return {};
}

}  // namespace brindlepot::net
