#pragma once

// Reading a record of the settings file, given either as a TOML table or as a TOML array of its
// values in declared key order.

#include <toml++/toml.h>

#include <functional>
#include <span>
#include <string_view>

#include "core/base/read_failure.h"

namespace brindlepot::core::toml_read {

// What a table that is present does when it lacks a key. `Defaulted` and `Optional` read the
// same here: the field reader is not called, and the member keeps what the caller put in
// before reading (the key's default, or absent).
enum class Presence { Required, Defaulted, Optional };

struct RecordKey {
  std::string_view name;
  Presence presence = Presence::Required;
};

struct RecordShape {
  // The record's name in texts: "struct NetworkConfig".
  std::string_view name;
  // Declared order: the order of the "unknown field" list and of the array form's values.
  std::span<const RecordKey> keys;
  // The array form's expectation when it ends before a required value: "struct NetworkConfig
  // with 10 elements". Empty for a record whose keys may all be left out; it then falls back to
  // "{name} with {n} elements".
  std::string_view array_length_text;
  // The array form needs every value, whatever the table form may leave out (a key slot).
  bool array_needs_every_key = false;
};

// Reads the value at key `keys[index]` into the caller's record.
using FieldReader = std::function<ReadResult<void>(std::size_t index, const toml::node& value)>;

// Reads a record given as a table or an array, calling `read_field` once for each value given.
//
// A table: entries in the tree's order (ascending byte order of keys); a key not declared fails
// with "unknown field `{key}`, expected {keys}"; a field's failure gets its key added to the
// path; after the last entry the first required key missing in declared order fails with
// "missing field `{key}`".
//
// An array: element i is the value of key i. When the array ends early, the first missing key
// that is required (any key, with `array_needs_every_key`) fails with "invalid length {i},
// expected {array_length_text}"; a missing key that may be left out is skipped. Positions are
// not part of the path. After all keys, more elements than keys fail with "invalid length
// {elements}, expected fewer elements in array".
//
// Anything else fails with "invalid type: {found}, expected {name}". Failures of the record
// itself carry no key: the caller adds the record's own.
ReadResult<void> record(const toml::node& node, const RecordShape& shape, const FieldReader& read_field);

}  // namespace brindlepot::core::toml_read
