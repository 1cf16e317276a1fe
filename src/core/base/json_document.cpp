#include "core/base/json_document.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "core/base/hex.h"
#include "core/base/short_escape.h"
#include "core/base/utf8.h"

namespace brindlepot::core {

namespace {

// Offsets into the text buffer are 32 bits wide; frames are far smaller.
constexpr std::size_t kMaxInputBytes = std::numeric_limits<std::uint32_t>::max();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a number that the float conversion called out of range is too large (rather than too
// small, which reads as zero): the power of ten of its first significant digit decides.
bool magnitude_overflows(std::string_view number) {
  std::size_t i = number.starts_with('-') ? 1 : 0;
  long power = 0;
  bool significant = false;
  long integer_digits = 0;
  for (; i < number.size() && is_digit(number[i]); ++i) {
    if (!significant && number[i] != '0') {
      significant = true;
      integer_digits = 0;
    }
    if (significant) ++integer_digits;
  }
  if (significant) power = integer_digits - 1;
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_digit(number[i]); ++i) {
      if (!significant) {
        --power;
        if (number[i] != '0') significant = true;
      }
    }
  }
  if (!significant) return false;
  long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    for (; i < number.size(); ++i) {
      if (exponent < 1'000'000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent > 0;
}

}  // namespace

JsonParser::JsonParser(std::string_view text, JsonReadOptions options) : input_(text), options_(options) {
  document_.text_.reserve(text.size() <= kMaxInputBytes ? text.size() : 0);
  document_.nodes_.reserve(16);
}

std::expected<JsonDocument, SerializationError> JsonParser::parse_document(std::string_view text) {
  JsonParser parser(text);
  if (auto value = parser.parse_value(); !value) return std::unexpected(std::move(value.error()));
  if (auto end = parser.finish(); !end) return std::unexpected(std::move(end.error()));
  return std::move(parser).take_document();
}

SerializationError JsonParser::error(std::string text) const {
  const std::size_t end = pos_ < input_.size() ? pos_ : input_.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (input_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return SerializationError(std::move(text), line, end - line_start);
}

SerializationError JsonParser::error_after_next(std::string text) {
  if (pos_ < input_.size()) ++pos_;
  return error(std::move(text));
}

void JsonParser::skip_blanks() {
  while (pos_ < input_.size() && is_blank(input_[pos_])) ++pos_;
}

int JsonParser::peek_after_blanks() {
  skip_blanks();
  if (pos_ >= input_.size()) return -1;
  return static_cast<unsigned char>(input_[pos_]);
}

void JsonParser::push(JsonKind kind, std::uint64_t payload) {
  document_.nodes_.push_back(JsonDocument::Node{kind, 1, payload});
}

std::uint32_t JsonParser::begin_node(JsonKind kind) {
  push(kind, 0);
  return node_count() - 1;
}

void JsonParser::close_node(std::uint32_t index, std::uint64_t count) {
  auto& node = document_.nodes_[index];
  node.extent = node_count() - index;
  node.payload = count;
}

void JsonParser::truncate(std::uint32_t count) {
  if (count < node_count()) document_.nodes_.resize(count);
}

JsonParser::Status JsonParser::open_container() {
  if (input_.size() > kMaxInputBytes) return std::unexpected(error("input too large"));
  ++pos_;
  if (++depth_ > options_.max_depth) return std::unexpected(error("recursion limit exceeded"));
  return {};
}

void JsonParser::leave_container() {
  --depth_;
}

std::expected<bool, SerializationError> JsonParser::next_member(bool first) {
  skip_blanks();
  if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing an object"));
  char c = input_[pos_];
  if (c == '}') {
    ++pos_;
    leave_container();
    return false;
  }
  if (!first) {
    if (c != ',') return std::unexpected(error_after_next("expected `,` or `}`"));
    ++pos_;
    skip_blanks();
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing an object"));
    c = input_[pos_];
    if (c == '}') return std::unexpected(error_after_next("trailing comma"));
  }
  if (c != '"') return std::unexpected(error_after_next("key must be a string"));
  return true;
}

std::expected<bool, SerializationError> JsonParser::next_element(bool first) {
  skip_blanks();
  if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a list"));
  const char c = input_[pos_];
  if (c == ']') {
    ++pos_;
    leave_container();
    return false;
  }
  if (!first) {
    if (c != ',') return std::unexpected(error_after_next("expected `,` or `]`"));
    ++pos_;
    skip_blanks();
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a list"));
    if (input_[pos_] == ']') return std::unexpected(error_after_next("trailing comma"));
  }
  return true;
}

JsonParser::Status JsonParser::parse_key() {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  if (auto key = parse_string_into_text(offset, length); !key) return key;
  push(JsonKind::String, (static_cast<std::uint64_t>(offset) << 32) | length);
  skip_blanks();
  if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing an object"));
  if (input_[pos_] != ':') return std::unexpected(error_after_next("expected `:`"));
  ++pos_;
  return {};
}

JsonParser::Status JsonParser::parse_value() {
  if (input_.size() > kMaxInputBytes) return std::unexpected(error("input too large"));
  skip_blanks();
  if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a value"));
  const char c = input_[pos_];
  switch (c) {
    case '"': {
      std::uint32_t offset = 0;
      std::uint32_t length = 0;
      if (auto text = parse_string_into_text(offset, length); !text) return text;
      push(JsonKind::String, (static_cast<std::uint64_t>(offset) << 32) | length);
      return {};
    }
    case '{':
      return parse_container(true);
    case '[':
      return parse_container(false);
    case 't':
      return parse_literal("true", JsonKind::Boolean, true);
    case 'f':
      return parse_literal("false", JsonKind::Boolean, false);
    case 'n':
      return parse_literal("null", JsonKind::Null, false);
    default:
      if (c == '-' || is_digit(c)) return parse_number();
      return std::unexpected(error_after_next("expected value"));
  }
}

JsonParser::Status JsonParser::parse_container(bool object) {
  const std::uint32_t index = begin_node(object ? JsonKind::Object : JsonKind::Array);
  if (auto opened = open_container(); !opened) return opened;
  std::uint64_t count = 0;
  for (bool first = true;; first = false) {
    auto more = object ? next_member(first) : next_element(first);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    if (object) {
      if (auto key = parse_key(); !key) return key;
    }
    if (auto value = parse_value(); !value) return value;
    ++count;
  }
  close_node(index, count);
  return {};
}

JsonParser::Status JsonParser::parse_literal(std::string_view word, JsonKind kind, bool value) {
  for (const char expected : word) {
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (input_[pos_] != expected) return std::unexpected(error_after_next("expected ident"));
    ++pos_;
  }
  push(kind, value ? 1 : 0);
  return {};
}

JsonParser::Status JsonParser::parse_number() {
  const std::size_t start = pos_;
  const bool negative = input_[pos_] == '-';
  if (negative) ++pos_;
  const auto digits_then = [&]() -> Status {
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(input_[pos_])) return std::unexpected(error_after_next("invalid number"));
    while (pos_ < input_.size() && is_digit(input_[pos_])) ++pos_;
    return {};
  };
  if (pos_ < input_.size() && input_[pos_] == '0') {
    ++pos_;
    if (pos_ < input_.size() && is_digit(input_[pos_])) return std::unexpected(error_after_next("invalid number"));
  } else if (auto digits = digits_then(); !digits) {
    return digits;
  }
  const std::size_t integer_end = pos_;
  bool integer = true;
  if (pos_ < input_.size() && input_[pos_] == '.') {
    integer = false;
    ++pos_;
    if (auto digits = digits_then(); !digits) return digits;
  }
  if (pos_ < input_.size() && (input_[pos_] == 'e' || input_[pos_] == 'E')) {
    integer = false;
    ++pos_;
    if (pos_ < input_.size() && (input_[pos_] == '+' || input_[pos_] == '-')) ++pos_;
    if (auto digits = digits_then(); !digits) return digits;
  }

  const std::string_view text = input_.substr(start, pos_ - start);
  if (integer) {
    std::uint64_t magnitude = 0;
    const char* first = input_.data() + start + (negative ? 1 : 0);
    const char* last = input_.data() + integer_end;
    const auto [end, status] = std::from_chars(first, last, magnitude);
    if (status == std::errc{} && end == last) {
      if (!negative) {
        push(JsonKind::Unsigned, magnitude);
        return {};
      }
      // -0 has no integer form of its own: it is the float negative zero, as other readers see it.
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (magnitude != 0 && magnitude <= kMinMagnitude) {
        push(JsonKind::Negative, std::bit_cast<std::uint64_t>(static_cast<std::int64_t>(0 - magnitude)));
        return {};
      }
    }
    // Beyond both integer ranges: only a double can hold it.
  }
  double value = 0.0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status == std::errc::result_out_of_range) {
    if (magnitude_overflows(text)) return std::unexpected(error("number out of range"));
    value = negative ? -0.0 : 0.0;
  } else if (status != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(error("invalid number"));
  }
  push(JsonKind::Float, std::bit_cast<std::uint64_t>(value));
  return {};
}

JsonParser::Status JsonParser::parse_string_into_text(std::uint32_t& offset, std::uint32_t& length) {
  std::string& out = document_.text_;
  offset = static_cast<std::uint32_t>(out.size());
  ++pos_;  // the opening quote
  for (;;) {
    const std::size_t run = pos_;
    while (pos_ < input_.size()) {
      const auto byte = static_cast<unsigned char>(input_[pos_]);
      if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
      ++pos_;
    }
    out.append(input_.data() + run, pos_ - run);
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a string"));
    const char c = input_[pos_];
    if (c == '"') {
      ++pos_;
      length = static_cast<std::uint32_t>(out.size() - offset);
      return {};
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return std::unexpected(error_after_next("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c != '\\' && !options_.refuse_ill_formed_utf8) {
      out.push_back(c);
      ++pos_;
      continue;
    }
    if (c != '\\') {
      const Utf8Step step = decode_utf8_step(input_.substr(pos_));
      pos_ += step.length;
      if (!step.valid) return std::unexpected(error("invalid unicode code point"));
      out.append(input_.data() + pos_ - step.length, step.length);
      continue;
    }
    ++pos_;
    if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a string"));
    const char escape = input_[pos_++];
    if (const std::optional<char> simple = json_simple_escape(escape)) {
      out += *simple;
      continue;
    }
    switch (escape) {
      case 'u': {
        const auto read_hex4 = [&]() -> std::expected<char32_t, SerializationError> {
          char32_t value = 0;
          for (int i = 0; i < 4; ++i) {
            if (pos_ >= input_.size()) return std::unexpected(error("EOF while parsing a string"));
            const int digit = hex_digit_value(input_[pos_++]);
            if (digit < 0) return std::unexpected(error("invalid escape"));
            value = (value << 4) | static_cast<char32_t>(digit);
          }
          return value;
        };
        auto unit = read_hex4();
        if (!unit) return std::unexpected(std::move(unit.error()));
        char32_t code_point = *unit;
        if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
          return std::unexpected(error("lone trailing surrogate in hex escape"));
        }
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
          if (input_.substr(pos_, 2) != "\\u") return std::unexpected(error("lone leading surrogate in hex escape"));
          pos_ += 2;
          auto low = read_hex4();
          if (!low) return std::unexpected(std::move(low.error()));
          if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
          code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
        }
        append_utf8(out, code_point);
        break;
      }
      default:
        return std::unexpected(error("invalid escape"));
    }
  }
}

JsonParser::Status JsonParser::finish() {
  skip_blanks();
  if (pos_ < input_.size()) return std::unexpected(error_after_next("trailing characters"));
  return {};
}

}  // namespace brindlepot::core
