/*
 * Walks a record's node and hands each value, with the position of its key, to the caller's field
 * reader. record() picks the table or the array path; both check against the same RecordShape and
 * stop at the first failure. No record is built here: values read before a failure have already
 * reached the caller, who must discard them.
 */
#include "core/settings/toml_record_reader.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/base/utf8.h"
#include "core/settings/toml_value_reader.h"

namespace brindlepot::core::toml_read {
namespace {

std::vector<std::string_view> key_names(const RecordShape& shape) {
  std::vector<std::string_view> names;
  names.reserve(shape.keys.size());
  for (const RecordKey& key : shape.keys) names.push_back(key.name);
  return names;
}

ReadResult<void> record_from_table(const toml::table& table, const RecordShape& shape, const FieldReader& read_field) {
  std::vector<bool> given(shape.keys.size(), false);
  for (const auto& [key, value] : table) {
    std::size_t index = 0;
    while (index < shape.keys.size() && shape.keys[index].name != key.str()) ++index;
    if (index == shape.keys.size()) return read_failure(unknown_field_text(key.str(), key_names(shape)));
    if (auto result = read_field(index, value); !result) {
      return std::unexpected(std::move(result).error().within(key.str()));
    }
    given[index] = true;
  }
  // Missing keys are looked for only after all entries have been read, so an unknown key or a bad
  // value is reported ahead of a missing one.
  for (std::size_t i = 0; i < shape.keys.size(); ++i) {
    if (!given[i] && shape.keys[i].presence == Presence::Required) {
      return read_failure(missing_field_text(shape.keys[i].name));
    }
  }
  return {};
}

ReadResult<void> record_from_array(const toml::array& array, const RecordShape& shape, const FieldReader& read_field) {
  for (std::size_t i = 0; i < shape.keys.size(); ++i) {
    if (i < array.size()) {
      if (auto result = read_field(i, *array.get(i)); !result) return result;
      continue;
    }
    // The reported length is the position of the first key that cannot be skipped, not the array's
    // size: an empty clipboard array skips `enabled` and fails at `poll_interval` with length 1.
    if (shape.array_needs_every_key || shape.keys[i].presence == Presence::Required) {
      const std::string expected =
          shape.array_length_text.empty()
              ? fmt::format("{} with {} element{}", shape.name, shape.keys.size(), shape.keys.size() == 1 ? "" : "s")
              : std::string(shape.array_length_text);
      return read_failure(invalid_length_text(i, expected));
    }
  }
  if (array.size() > shape.keys.size())
    return read_failure(invalid_length_text(array.size(), "fewer elements in array"));
  return {};
}

}  // namespace

ReadResult<void> record(const toml::node& node, const RecordShape& shape, const FieldReader& read_field) {
  if (const auto* table = node.as_table()) return record_from_table(*table, shape, read_field);
  if (const auto* array = node.as_array()) return record_from_array(*array, shape, read_field);
  return read_failure(invalid_type_text(describe(node), shape.name));
}

}  // namespace brindlepot::core::toml_read
