#pragma once

// Readers of the settings file's value kinds, one per kind, on the parsed TOML tree. Each takes
// one node and returns the value or a ReadFailure whose message is the kind's failure text and
// whose path is empty; the record reader (core/toml_record_reader.h) adds the keys.

#include <toml++/toml.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/ip_address.h"
#include "core/base/read_failure.h"

namespace brindlepot::core::toml_read {

// The offending value as failure texts show it: boolean `true`, integer `5`, floating point
// `2.5`, string "…" (a date-time as the string of its text), sequence for an array, map for a
// table.
std::string describe(const toml::node& node);

// The standard text of a date, time or date-time node ("1979-05-27T07:32:00Z"), or none for
// any other node.
std::optional<std::string> datetime_text(const toml::node& node);

// A string, or the text of a date-time. "invalid type: {found}, expected a string".
ReadResult<std::string> text(const toml::node& node);

// "invalid type: {found}, expected a boolean".
ReadResult<bool> flag(const toml::node& node);

// A TOML integer from 0 to `max`. Out of range: "invalid value: integer `{n}`, expected {word}";
// other kinds: "invalid type: {found}, expected {word}".
ReadResult<std::uint64_t> unsigned_integer(const toml::node& node, std::uint64_t max, std::string_view word);
ReadResult<std::uint16_t> u16(const toml::node& node);
ReadResult<std::uint32_t> u32(const toml::node& node);
ReadResult<std::uint64_t> u64(const toml::node& node);
// An unsigned 64-bit integer whose texts name the type "usize".
ReadResult<std::uint64_t> usize(const toml::node& node);

// Whole milliseconds, read as an unsigned 64-bit integer with its texts. Every value the TOML
// reader can hold fits the result.
ReadResult<std::chrono::milliseconds> duration_ms(const toml::node& node);

// A float, or an integer taken as the nearest float. "invalid type: {found}, expected f64".
ReadResult<double> f64(const toml::node& node);

// A string holding an address in standard notation. Not an address: "invalid IP address
// syntax"; other kinds: "invalid type: {found}, expected IP address".
ReadResult<IpAddress> ip_address(const toml::node& node);

// A string, or the text of a date-time, as a path (the text is UTF-8 on every system).
// "invalid type: {found}, expected path string".
ReadResult<std::filesystem::path> path(const toml::node& node);

// A path from UTF-8 text, on every system.
std::filesystem::path path_from_utf8(std::string_view text);

// A named choice taken apart: the name from a string or from the key of a table's one entry,
// and that entry's value as the payload (null for the string form). Refuses, in this order:
// "wanted exactly 1 element, found 0 elements"; "wanted exactly 1 element, more than 1
// element"; any value that is neither string nor table with "invalid type: unit variant,
// expected string only". For choices whose variants carry data (the key code `Unknown`).
struct ChoiceParts {
  std::string_view name;
  const toml::node* payload = nullptr;
};
ReadResult<ChoiceParts> split_choice(const toml::node& node);

// The payload of a choice that carries nothing: none, an empty table or an empty array.
// Otherwise "expected empty table", "expected empty array" or "expected table, found {kind}"
// (string, integer, float, boolean, datetime).
ReadResult<void> unit_payload(const toml::node* payload);

// A choice that carries nothing, given its names in declared order: the index of the name read.
// Failures in the order split_choice, then "unknown variant `{name}`, expected {names}", then
// those of unit_payload.
ReadResult<std::size_t> named_choice(const toml::node& node, std::span<const std::string_view> names);

// Stores a read value (into a plain or an optional target) or passes the failure on: the glue
// between a record's field reader and its members.
template <typename Target, typename Value>
ReadResult<void> store(Target& target, ReadResult<Value>&& result) {
  if (!result) return std::unexpected(std::move(result).error());
  target = std::move(*result);
  return {};
}

}  // namespace brindlepot::core::toml_read
