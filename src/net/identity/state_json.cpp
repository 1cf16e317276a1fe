/*
 * Writes and reads the JSON records of the state files. The writer appends to one string, keeps a
 * flag for each open object, and holds back its first fault until finish(). The reader drives
 * parser_ forward through the text: read_record picks the object or array form and calls the field
 * callbacks, which call the typed read methods. Parsed values become nodes in parser_; the read
 * methods note the node count first and truncate back to it once the value is copied out. Parser
 * errors go through failure(), which rewords a few of them.
 */
#include "net/identity/state_json.h"

#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/base/debug_text.h"
#include "core/base/hex.h"
#include "core/base/read_failure.h"
#include "core/base/utf8.h"
#include "core/wire/json_writer.h"

namespace brindlepot::net {
namespace {

// One level deeper than the wire allows; files written with it must stay readable.
constexpr std::size_t kMaxDepth = 128;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a \uXXXX escape of a leading surrogate ends at `end` (its backslash not itself
// escaped).
bool leading_surrogate_escape_ends_at(std::string_view text, std::size_t end) {
  // An escape is six characters long: the backslash at end - 6, the u at end - 5, then four
  // digits.
  if (end < 6 || text[end - 6] != '\\' || text[end - 5] != 'u') return false;
  std::size_t backslashes = 0;
  for (std::size_t i = end - 6; text[i] == '\\'; --i) {
    ++backslashes;
    if (i == 0) break;
  }
  if (backslashes % 2 == 0) return false;
  int unit = 0;
  for (std::size_t i = end - 4; i < end; ++i) {
    const int digit = core::hex_digit_value(text[i]);
    if (digit < 0) return false;
    unit = unit * 16 + digit;
  }
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

// ---- writer ----

void StateJsonWriter::begin_object() {
  out_ += '{';
  // One entry per open object, false until its first key. key() and end_object() use the last
  // entry, so both need an open object.
  has_fields_.push_back(false);
}

void StateJsonWriter::end_object() {
  const bool had_fields = has_fields_.back();
  // Popped before indenting, so the size is now the depth outside this object: 0 puts the
  // outermost brace at the margin, 1 indents by two spaces. An object without fields stays on one
  // line as {}.
  has_fields_.pop_back();
  if (had_fields && layout_ == Layout::Pretty) {
    out_ += '\n';
    out_.append(2 * has_fields_.size(), ' ');
  }
  out_ += '}';
}

void StateJsonWriter::key(std::string_view name) {
  // The comma is written ahead of every key but the first, so none is left over before the closing
  // brace.
  if (has_fields_.back()) out_ += ',';
  has_fields_.back() = true;
  if (layout_ == Layout::Compact) {
    value(name);
    out_ += ':';
    return;
  }
  out_ += '\n';
  out_.append(2 * has_fields_.size(), ' ');
  // Names go through value() to get the same quoting, escaping and UTF-8 check as string values.
  value(name);
  out_ += ": ";
}

// Notes a fault instead of returning one, so callers can write a whole record and check only
// finish().
void StateJsonWriter::value(std::string_view text) {
  // The file is refused as a whole, so the writer's stand-in for ill-formed bytes never lands.
  if (!core::is_valid_utf8(text) && fault_.empty()) fault_ = "string is not valid UTF-8";
  core::append_json_string(out_, text);
}

void StateJsonWriter::value(std::uint64_t number) {
  out_ += std::to_string(number);
}

// Callable only on an expiring writer, because it moves the text out and leaves the writer spent.
std::expected<std::string, JsonError> StateJsonWriter::finish() && {
  if (!fault_.empty()) return std::unexpected(JsonError{fault_});
  return std::move(out_);
}

// ---- reader ----

struct StateJsonReader::Number {
  // Fraction also covers integers beyond 64 bits. For Negative, `value` holds the magnitude, so -5
  // gives 5. `text` is a view into the reader's input and outlives the parser's nodes.
  enum class Kind { Unsigned, Negative, Fraction } kind;
  std::uint64_t value = 0;
  std::string_view text;
};

// Keeps a view only, so the caller's text must outlive the reader. The parser is told to let
// ill-formed UTF-8 pass; read_string makes that check itself.
StateJsonReader::StateJsonReader(std::string_view text, bool quote_values)
    : text_(text),
      parser_(text, core::JsonReadOptions{.max_depth = kMaxDepth, .refuse_ill_formed_utf8 = false}),
      quote_values_(quote_values) {}

bool StateJsonReader::after_comma() const {
  // Looks back from the character before the parser, past blanks. In `[1, ]` with the parser at
  // the bracket, position 4, the search starts at 3 and stops at the comma at 2. At position 0 the
  // comparison below makes the answer false.
  const std::size_t last = text_.find_last_not_of(" \t\n\r", parser_.position() == 0 ? 0 : parser_.position() - 1);
  return last != std::string_view::npos && last < parser_.position() && text_[last] == ',';
}

JsonError StateJsonReader::failure(core::SerializationError error) const {
  // The state files keep their own words for a few faults: a trailing surrogate first is "lone
  // leading", a leading one that no escape follows is "unexpected end", and a list that ends
  // after a comma lacks a value.
  if (error.text() == "EOF while parsing a list" && after_comma()) {
    error = core::SerializationError("EOF while parsing a value", *error.line(), *error.column());
  } else if (error.text() == "lone trailing surrogate in hex escape") {
    error = core::SerializationError("lone leading surrogate in hex escape", *error.line(), *error.column());
  } else if (error.text() == "lone leading surrogate in hex escape" &&
             !(parser_.position() >= 6 && leading_surrogate_escape_ends_at(text_, parser_.position() - 6))) {
    error = core::SerializationError("unexpected end of hex escape", *error.line(), *error.column());
  }
  return JsonError{error.message()};
}

JsonError StateJsonReader::error(std::string_view message) const {
  return failure(parser_.error(std::string(message)));
}

JsonError StateJsonReader::error_at_next(std::string_view message) {
  return failure(parser_.error_after_next(std::string(message)));
}

// `start` is set after the blanks, so that a number's text can be cut out exactly. An empty
// optional means a number too large for a double, such as 1e999. Callers that dereference the
// result must have ruled out numbers by the first character.
std::expected<std::optional<core::JsonRef>, JsonError> StateJsonReader::parse_value(std::size_t& start) {
  const int first = parser_.peek_after_blanks();
  start = parser_.position();
  // The value's own node takes the next free index, so the count before parsing finds it again.
  const std::uint32_t index = parser_.node_count();
  if (auto parsed = parser_.parse_value(); !parsed) {
    // A number beyond the double range is still a number here, refused only by its type; the
    // reader stands after it as after any number.
    const bool number = first == '-' || (first >= 0 && is_digit(static_cast<char>(first)));
    if (number && parsed.error().text() == "number out of range") return std::nullopt;
    return std::unexpected(failure(std::move(parsed.error())));
  }
  return parser_.node(index);
}

// The number's kind from its text, not from the core reader's value: -0 is zero here, and a
// negative integer below the 64-bit range is still an integer.
std::expected<StateJsonReader::Number, JsonError> StateJsonReader::parse_number() {
  std::size_t start = 0;
  if (auto value = parse_value(start); !value) return std::unexpected(value.error());
  Number number{Number::Kind::Unsigned, 0, text_.substr(start, parser_.position() - start)};
  // Decided by spelling, not by value: 1.0 and 1e3 are fractions, so neither is accepted as an
  // integer.
  if (number.text.find_first_of(".eE") != std::string_view::npos) {
    number.kind = Number::Kind::Fraction;
    return number;
  }
  const bool negative = number.text.starts_with('-');
  const std::string_view digits = negative ? number.text.substr(1) : number.text;
  // The sign is cut off first, as from_chars takes none for an unsigned type.
  // 18446744073709551616, one above the 64-bit maximum, fails here and becomes a Fraction, while
  // -0 parses to 0 and stays Unsigned.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number.value);
  if (ec != std::errc{} || end != digits.data() + digits.size()) {
    // Beyond 64 bits: only a float could hold it.
    number.kind = Number::Kind::Fraction;
  } else if (negative && number.value != 0) {
    number.kind = Number::Kind::Negative;
  }
  return number;
}

// Containers are walked here rather than by the core reader, so that a number anywhere inside
// is judged as parse_value judges it.
StateJsonReader::Result StateJsonReader::skip_value() {
  const int c = parser_.peek_after_blanks();
  // Keys are dropped and their values skipped in turn. Repeated keys inside a skipped object are
  // not refused, as read_map does not look for them.
  if (c == '{') return read_map([](std::string, StateJsonReader& reader) { return reader.skip_value(); });
  if (c == '[') {
    if (auto opened = parser_.open_container(); !opened) return std::unexpected(failure(std::move(opened.error())));
    for (bool first = true;; first = false) {
      auto more = parser_.next_element(first);
      if (!more) return std::unexpected(failure(std::move(more.error())));
      if (!*more) return {};
      if (auto item = skip_value(); !item) return item;
    }
  }
  const std::uint32_t mark = parser_.node_count();
  std::size_t start = 0;
  auto value = parse_value(start);
  // Comes before the error check, so the nodes go on both paths.
  parser_.truncate(mark);
  if (!value) return std::unexpected(value.error());
  return {};
}

// Reads past a scalar before making the error, so its position is behind the value. If the value
// is itself malformed, such as `tru`, that error is returned instead of the type error.
JsonError StateJsonReader::invalid_type(std::string_view expected) {
  auto describe = [&](std::string_view kind, std::string_view shown) {
    // Without quoting, only the kind is named. This is what keeps file content out of the identity
    // file's error texts.
    if (!quote_values_ || shown.empty()) return error(core::invalid_type_text(kind, expected));
    return error(core::invalid_type_text(fmt::format("{} {}", kind, shown), expected));
  };
  const int c = parser_.peek_after_blanks();
  if (c < 0) return error("EOF while parsing a value");
  if (c == '[') return error_at_next(core::invalid_type_text(core::found::kSequence, expected));
  if (c == '{') return error_at_next(core::invalid_type_text(core::found::kMap, expected));
  if (c == '-' || is_digit(static_cast<char>(c))) {
    auto number = parse_number();
    if (!number) return number.error();
    const auto kind = number->kind == Number::Kind::Fraction ? "floating point" : "integer";
    return describe(kind, fmt::format("`{}`", core::cut_utf8_chars(number->text, core::kQuotedTextChars)));
  }
  if (c != '"' && c != 't' && c != 'f' && c != 'n') return error_at_next("expected value");
  const std::uint32_t mark = parser_.node_count();
  std::size_t start = 0;
  auto value = parse_value(start);
  if (!value) return value.error();
  // The optional is filled here: numbers, the only source of an empty one, returned above.
  const core::JsonRef found = **value;
  // Copied into a string of its own because the nodes are truncated before it is used. Null has
  // nothing to show and is described by its kind alone.
  const std::string shown = found.is(core::JsonKind::String)
                                ? core::debug_quoted(core::cut_utf8_chars(found.text(), core::kQuotedTextChars))
                            : found.is(core::JsonKind::Boolean) ? (found.boolean() ? "`true`" : "`false`")
                                                                : "";
  const std::string_view kind = found.is(core::JsonKind::String)    ? "string"
                                : found.is(core::JsonKind::Boolean) ? "boolean"
                                                                    : core::found::kNull;
  parser_.truncate(mark);
  return describe(kind, shown);
}

StateJsonReader::Result StateJsonReader::read_string(std::string& out) {
  if (parser_.peek_after_blanks() != '"') return std::unexpected(invalid_type("a string"));
  const std::uint32_t mark = parser_.node_count();
  std::size_t start = 0;
  auto value = parse_value(start);
  if (!value) return std::unexpected(value.error());
  // Copied out before truncate drops the node. If the UTF-8 check below fails, `out` has already
  // been overwritten.
  out.assign((*value)->text());
  parser_.truncate(mark);
  if (!core::is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
  return {};
}

StateJsonReader::Result StateJsonReader::read_bool(bool& out) {
  const int c = parser_.peek_after_blanks();
  // One letter is enough to choose the path; parse_value still refuses a misspelt word.
  if (c != 't' && c != 'f') return std::unexpected(invalid_type("a boolean"));
  const std::uint32_t mark = parser_.node_count();
  std::size_t start = 0;
  auto value = parse_value(start);
  if (!value) return std::unexpected(value.error());
  out = (*value)->boolean();
  parser_.truncate(mark);
  return {};
}

// Tells a wrong type from a wrong value. For read_u8, 1.5 is an invalid type, -1 and 256 are
// invalid values, and 255 and -0 are accepted. `out` changes only on success.
StateJsonReader::Result StateJsonReader::read_unsigned(std::uint64_t& out, std::uint64_t max,
                                                       std::string_view type_name) {
  const int c = parser_.peek_after_blanks();
  if (!(c == '-' || (c >= 0 && is_digit(static_cast<char>(c))))) return std::unexpected(invalid_type(type_name));
  const std::uint32_t mark = parser_.node_count();
  auto number = parse_number();
  parser_.truncate(mark);
  if (!number) return std::unexpected(number.error());
  const std::string shown =
      quote_values_ ? fmt::format(" `{}`", core::cut_utf8_chars(number->text, core::kQuotedTextChars)) : "";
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
  // The cast loses nothing, since read_unsigned has refused values above the limit passed to it.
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

// False leaves the value unread, so the caller can go on to read it as another type. Anything
// starting with n is taken as an attempt at null, and a misspelling is an error.
std::expected<bool, JsonError> StateJsonReader::read_null() {
  if (parser_.peek_after_blanks() != 'n') return false;
  const std::uint32_t mark = parser_.node_count();
  std::size_t start = 0;
  auto value = parse_value(start);
  parser_.truncate(mark);
  if (!value) return std::unexpected(value.error());
  return true;
}

// `entry` must read exactly one value before it returns, or next_member would start in the wrong
// place. Repeated keys are handed on as they come; refusing them is the callback's affair.
StateJsonReader::Result StateJsonReader::read_map(
    const std::function<Result(std::string key, StateJsonReader&)>& entry) {
  if (parser_.peek_after_blanks() != '{') return std::unexpected(invalid_type("a map"));
  if (auto opened = parser_.open_container(); !opened) return std::unexpected(failure(std::move(opened.error())));
  for (bool first = true;; first = false) {
    auto more = parser_.next_member(first);
    if (!more) return std::unexpected(failure(std::move(more.error())));
    if (!*more) return {};
    const std::uint32_t mark = parser_.node_count();
    if (auto key = parser_.parse_key(); !key) return std::unexpected(failure(std::move(key.error())));
    // The name is copied because truncate drops the key's node before the value is read.
    std::string name(parser_.node(mark).text());
    parser_.truncate(mark);
    if (auto value = entry(std::move(name), *this); !value) return value;
  }
}

StateJsonReader::Result StateJsonReader::read_object_fields(std::string_view, std::span<const Field> fields) {
  std::vector<bool> seen(fields.size(), false);
  auto read = read_map([&](std::string key, StateJsonReader& reader) -> Result {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      // Raised at the second key, before its value is read, so a repeated field fails even when
      // both values are equal.
      if (seen[i]) return std::unexpected(reader.error(core::duplicate_field_text(key)));
      seen[i] = true;
      return fields[i].read(reader);
    }
    // Unknown keys are passed over, but their values must still be well-formed JSON.
    return reader.skip_value();
  });
  if (!read) return read;
  // Runs after the closing brace, as fields may come in any order. With several missing, the error
  // names the first in the list.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return std::unexpected(error(core::missing_field_text(fields[i].name)));
    }
  }
  return {};
}

// Expects the parser at an opening bracket, as read_record has checked. Element i goes to
// fields[i], and only optional fields may be left off the end: with four required fields, an array
// of two reports length 2 against "with 4 elements".
StateJsonReader::Result StateJsonReader::read_array_fields(std::string_view record, std::span<const Field> fields) {
  if (auto opened = parser_.open_container(); !opened) return std::unexpected(failure(std::move(opened.error())));
  std::size_t count = 0;
  for (bool first = true;; first = false) {
    auto more = parser_.next_element(first);
    if (!more) {
      // Once all fields are read, a closing comma counts as trailing characters, not as a missing
      // value.
      if (count == fields.size() && after_comma()) return std::unexpected(error_at_next("trailing characters"));
      return std::unexpected(failure(std::move(more.error())));
    }
    if (!*more) break;
    if (count == fields.size()) return std::unexpected(error_at_next("trailing characters"));
    if (auto value = fields[count].read(*this); !value) return value;
    ++count;
  }
  for (std::size_t i = count; i < fields.size(); ++i) {
    if (fields[i].required) {
      return std::unexpected(
          error(core::invalid_length_text(count, fmt::format("{} with {} elements", record, fields.size()))));
    }
  }
  return {};
}

StateJsonReader::Result StateJsonReader::read_record(std::string_view record, std::span<const Field> fields) {
  // Peeking does not consume the bracket; the chosen method opens the container itself.
  const int c = parser_.peek_after_blanks();
  if (c == '{') return read_object_fields(record, fields);
  if (c == '[') return read_array_fields(record, fields);
  return std::unexpected(invalid_type(record));
}

// Belongs after the record has been read, as in parse_stored_identity; read_record itself stops at
// the closing bracket.
StateJsonReader::Result StateJsonReader::finish() {
  if (auto end = parser_.finish(); !end) return std::unexpected(failure(std::move(end.error())));
  return {};
}

}  // namespace brindlepot::net
