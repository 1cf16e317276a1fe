#pragma once

// The texts with which the settings reader and the wire-message reader refuse a value, spelled
// once for both, and the failure value they return.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::core {

// A reading failure: the message text and, for the settings file, the keys from the top level
// down to the value that failed (empty for a failure of the top level itself, and always empty
// for a wire message). Positions within arrays are never part of the path.
struct ReadFailure {
  std::string message;
  std::vector<std::string> path;

  // The same failure seen one level up: `key` becomes the outermost part of the path.
  ReadFailure within(std::string_view key) &&;

  // "a.b.c", or empty at the top level.
  std::string dotted_path() const;

  // The message, a line break, then "in `a.b`" and a line break unless the path is empty: the
  // form in which settings-file failures reach the user.
  std::string keyed_text() const;

  friend bool operator==(const ReadFailure &, const ReadFailure &) = default;
};

template <typename T>
using ReadResult = std::expected<T, ReadFailure>;

// A failure with `message` and no path, ready to return from a reader.
std::unexpected<ReadFailure> read_failure(std::string message);

// Lists names as the texts quote them: "`a`"; "`a` or `b`"; "one of `a`, `b`, `c`".
std::string quoted_name_list(std::span<const std::string_view> names);

// The texts below quote a name, key or text from outside cut to kQuotedTextChars characters.
//
// "unknown variant `{name}`, expected {names}"; "…, there are no variants" for an empty list.
std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> names);
// "unknown field `{key}`, expected {keys}"; "…, there are no fields" for an empty list.
std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys);
// "invalid type: {found}, expected {expected}"
std::string invalid_type_text(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value_text(std::string_view found, std::string_view expected);
// "invalid length {count}, expected {expected}"
std::string invalid_length_text(std::uint64_t count, std::string_view expected);
// "missing field `{key}`"
std::string missing_field_text(std::string_view key);
// "duplicate field `{key}`"
std::string duplicate_field_text(std::string_view key);

// Descriptions of the offending value ({found} in the texts above).
namespace found {

inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kUnitValue = "unit value";
inline constexpr std::string_view kUnitVariant = "unit variant";
inline constexpr std::string_view kSequence = "sequence";
inline constexpr std::string_view kMap = "map";

// "boolean `true`"
std::string boolean(bool value);
// "integer `-5`"
std::string integer(std::int64_t value);
std::string integer(std::uint64_t value);
// "floating point `2.5`", "floating point `12.0`", "floating point `inf`", "floating point `NaN`"
std::string floating_point(double value);
// "string " and the text in double quotes, with quotes, backslashes and control characters
// escaped by a backslash.
std::string string(std::string_view text);

}  // namespace found

}  // namespace brindlepot::core
