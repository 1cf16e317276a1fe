#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_document.h"
#include "net/net_error.h"

// The JSON form of the link's state files. Written: pretty, two-space indent, fields in the
// record's order, map keys ascending, minimal escaping, no final line break. Read: strictly —
// one value, integers that fit, no repeated known keys, unknown keys skipped — with error texts
// that name the fault, the key and the line and column. The reading is the core JSON reader's,
// driven value by value.
namespace brindlepot::net {

class StateJsonWriter {
 public:
  // Pretty is the state files' form; compact (no white space at all) is the datagram form.
  enum class Layout { Pretty, Compact };

  explicit StateJsonWriter(Layout layout = Layout::Pretty) : layout_(layout) {}

  void begin_object();
  void end_object();
  void key(std::string_view name);
  void value(std::string_view text);
  void value(std::uint64_t number);
  // The document, or the first fault met (a string that is not valid UTF-8, which no reader
  // could take back).
  std::expected<std::string, JsonError> finish() &&;

 private:
  Layout layout_;
  std::string out_;
  std::vector<bool> has_fields_;
  std::string fault_;
};

class StateJsonReader {
 public:
  using Result = std::expected<void, JsonError>;

  struct Field {
    std::string_view name;
    bool required;
    std::function<Result(StateJsonReader&)> read;
  };

  // With `quote_values` off, error texts name the kind of a wrong value but never repeat it, for
  // files whose content must not reach logs.
  StateJsonReader(std::string_view text, bool quote_values);

  // A record given as an object (by field name) or as an array (fields in order). `record` names
  // it in errors ("struct StoredIdentity"). Fields not `required` keep the value the caller set.
  Result read_record(std::string_view record, std::span<const Field> fields);
  // An object of any keys; `entry` reads each value. Repeated keys reach `entry` in file order.
  Result read_map(const std::function<Result(std::string key, StateJsonReader&)>& entry);
  // Refuses text that is not valid UTF-8 (the state files are checked whole before reading).
  Result read_string(std::string& out);
  Result read_bool(bool& out);
  Result read_u8(std::uint8_t& out);
  Result read_u16(std::uint16_t& out);
  Result read_u64(std::uint64_t& out);
  // Consumes a null at the reader's position and says whether one was there (a field that may
  // be null reads its value only when this is false).
  std::expected<bool, JsonError> read_null();
  // Only white space may follow the value.
  Result finish();

 private:
  struct Number;

  // Whether the last byte read before the blanks at the reader's position is a comma.
  bool after_comma() const;
  // The core reader's failure as the state files word it.
  JsonError failure(core::SerializationError error) const;
  JsonError error(std::string_view message) const;
  JsonError error_at_next(std::string_view message);
  // Reads one whole value; its text is text_[start, parser_.position()). None for a number
  // beyond the double range, which the core reader refuses and the state files take as a float.
  std::expected<std::optional<core::JsonRef>, JsonError> parse_value(std::size_t& start);
  std::expected<Number, JsonError> parse_number();
  Result skip_value();
  Result read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view type_name);
  // "invalid type: <what was found>, expected <expected>", consuming scalars to describe them.
  JsonError invalid_type(std::string_view expected);
  Result read_object_fields(std::string_view record, std::span<const Field> fields);
  Result read_array_fields(std::string_view record, std::span<const Field> fields);

  std::string_view text_;
  core::JsonParser parser_;
  bool quote_values_;
};

}  // namespace brindlepot::net
