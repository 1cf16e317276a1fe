#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/container_traits.h"
#include "core/base/json_document.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_profile.h"
#include "core/wire/message_values.h"
#include "core/base/named_choice.h"
#include "core/base/read_failure.h"
#include "core/wire/wire_fields.h"

// Readers of message field values from an already parsed JSON value. Each gives the typed value
// or one ReadFailure, without a path or position (the position belongs to the envelope's errors only).
// The texts are fixed: they reach logs and the link's last error, and match what the peer's own
// reader says for the same input.
namespace brindlepot::core {

template <class T>
using WireRead = ReadResult<T>;

// How a failure text shows a value: "unit value" (null), "boolean `true`", "integer `-5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(JsonRef value);

// Any JSON integer from 0 to `max`; `word` ("u8", "u16", "u64", "usize") ends the failure texts.
WireRead<std::uint64_t> read_unsigned_value(JsonRef value, std::uint64_t max, std::string_view word);
// Any JSON number; an integer becomes the nearest double.
WireRead<double> read_f64_value(JsonRef value);
WireRead<bool> read_bool_value(JsonRef value);
WireRead<std::string> read_text_value(JsonRef value);
// An array of integers 0 to 255; a string is refused whatever it holds.
WireRead<std::vector<std::uint8_t>> read_byte_list_value(JsonRef value);

// An enum value taken apart: "Name", or {"Name": payload}.
struct EnumParts {
  std::string_view name;
  std::optional<JsonRef> payload;
};
WireRead<EnumParts> read_enum_value(JsonRef value);
// A variant without data accepts no payload, null or {}.
WireRead<void> check_unit_payload(const std::optional<JsonRef>& payload);

// "F5", {"F5":null}, {"F5":{}} or {"Unknown":<u32>}.
WireRead<KeyCode> read_key_code_value(JsonRef value);
// {"trigger":…,"action":…} (unknown keys refused) or [trigger, action].
WireRead<KeySlot> read_key_slot_value(JsonRef value);
// Exactly twelve slots.
WireRead<std::array<KeySlot, KeyboardProfile::kSlotCount>> read_key_slots_value(JsonRef value);
// {"enabled":…,"slots":…} (unknown keys refused, missing ones defaulted) or [enabled, slots].
WireRead<KeyboardProfile> read_keyboard_profile_value(JsonRef value);

// A record's name in failure texts: `prefix` followed by `name` ("struct variant Message::" and
// "Hello", or "struct EntryPoint" alone). Kept in two parts so that the text is only built when
// a failure needs it.
struct WireRecordName {
  std::string_view prefix;
  std::string_view name;
  std::string text() const;
  // "… with 2 elements", "… with 1 element".
  std::string with_fields(std::size_t count) const;
};

// "2 elements in sequence", "1 element in sequence".
std::string elements_in_sequence_text(std::size_t count);

template <class T>
WireRead<T> read_wire_value(JsonRef value, std::string_view type_name = {});

// A record's fields from an object (by key; other keys skipped unexamined; a repeated field and
// then the first missing required field in declared order refused) or from an array (fields in
// declared order, optional ones given as null). Anything else is refused with the record's name.
template <WireRecord R>
WireRead<R> read_wire_record(JsonRef value, WireRecordName record);

namespace wire_reader_detail {

template <WireRecord R>
constexpr std::array<bool, wire_field_count_v<R>> optional_fields() {
  return std::apply(
      [](const auto&... f) {
        return std::array<bool, sizeof...(f)>{
            IsOptional<typename std::remove_cvref_t<decltype(f)>::value_type>::value...};
      },
      R::fields());
}

template <WireRecord R>
WireRead<void> read_field(R& record, std::size_t index, JsonRef value) {
  WireRead<void> result;
  visit_wire_field<R>(index, [&](const auto& field) {
    using V = typename std::remove_cvref_t<decltype(field)>::value_type;
    auto read = read_wire_value<V>(value, field.type_name);
    if (read) {
      field.get(record) = std::move(*read);
    } else {
      result = std::unexpected(std::move(read.error()));
    }
  });
  return result;
}

template <class U, std::size_t I = 0>
WireRead<U> read_tagged_alternative(std::size_t index, const std::optional<JsonRef>& payload) {
  if constexpr (I < std::variant_size_v<typename U::Value>) {
    if (index != I) return read_tagged_alternative<U, I + 1>(index, payload);
    using A = std::variant_alternative_t<I, typename U::Value>;
    if constexpr (wire_field_count_v<A> == 0) {
      if (auto unit = check_unit_payload(payload); !unit) return std::unexpected(std::move(unit.error()));
      return U{A{}};
    } else {
      if (!payload) return read_failure(invalid_type_text(found::kUnitVariant, "struct variant"));
      if (!payload->is(JsonKind::Object) && !payload->is(JsonKind::Array)) {
        return read_failure(invalid_type_text(describe_json_value(*payload), "struct variant"));
      }
      auto record = read_wire_record<A>(*payload, WireRecordName{A::kDescription, {}});
      if (!record) return std::unexpected(std::move(record.error()));
      return U{std::move(*record)};
    }
  } else {
    return read_failure("unreachable variant index");
  }
}

}  // namespace wire_reader_detail

template <WireRecord R>
WireRead<R> read_wire_record(JsonRef value, WireRecordName record) {
  constexpr std::size_t kCount = wire_field_count_v<R>;
  constexpr auto kNames = wire_field_names<R>();
  R out{};
  if (value.is(JsonKind::Object)) {
    std::array<bool, kCount> seen{};
    for (const auto& [key, field_value] : value.members()) {
      const auto index = find_name(kNames, key);
      if (!index) continue;
      if (seen[*index]) return read_failure(duplicate_field_text(kNames[*index]));
      seen[*index] = true;
      if (auto read = wire_reader_detail::read_field(out, *index, field_value); !read) {
        return std::unexpected(std::move(read.error()));
      }
    }
    constexpr auto kOptional = wire_reader_detail::optional_fields<R>();
    for (std::size_t i = 0; i < kCount; ++i) {
      if (!seen[i] && !kOptional[i]) return read_failure(missing_field_text(kNames[i]));
    }
    return out;
  }
  if (value.is(JsonKind::Array)) {
    const std::size_t given = value.size();
    auto element = value.elements().begin();
    for (std::size_t i = 0; i < kCount; ++i, ++element) {
      if (i >= given) return read_failure(invalid_length_text(given, record.with_fields(kCount)));
      if (auto read = wire_reader_detail::read_field(out, i, *element); !read) {
        return std::unexpected(std::move(read.error()));
      }
    }
    if (given > kCount) return read_failure(invalid_length_text(given, elements_in_sequence_text(kCount)));
    return out;
  }
  return read_failure(invalid_type_text(describe_json_value(value), record.text()));
}

template <class T>
WireRead<T> read_wire_value(JsonRef value, std::string_view type_name) {
  using namespace wire_reader_detail;
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool_value(value);
  } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                       std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>) {
    constexpr std::string_view kWord = sizeof(T) == 1 ? "u8" : sizeof(T) == 2 ? "u16" : sizeof(T) == 4 ? "u32" : "u64";
    auto read = read_unsigned_value(value, std::numeric_limits<T>::max(), type_name.empty() ? kWord : type_name);
    if (!read) return std::unexpected(std::move(read.error()));
    return static_cast<T>(*read);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64_value(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_text_value(value);
  } else if constexpr (std::is_same_v<T, KeyCode>) {
    return read_key_code_value(value);
  } else if constexpr (std::is_same_v<T, KeySlot>) {
    return read_key_slot_value(value);
  } else if constexpr (std::is_same_v<T, KeyboardProfile>) {
    return read_keyboard_profile_value(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    return read_byte_list_value(value);
  } else if constexpr (IsOptional<T>::value) {
    if (value.is(JsonKind::Null)) return T{};
    auto read = read_wire_value<typename T::value_type>(value, type_name);
    if (!read) return std::unexpected(std::move(read.error()));
    return T{std::move(*read)};
  } else if constexpr (IsVector<T>::value) {
    if (!value.is(JsonKind::Array)) return read_failure(invalid_type_text(describe_json_value(value), "a sequence"));
    T out;
    out.reserve(value.size());
    for (const JsonRef element : value.elements()) {
      auto read = read_wire_value<typename T::value_type>(element);
      if (!read) return std::unexpected(std::move(read.error()));
      out.push_back(std::move(*read));
    }
    return out;
  } else if constexpr (IsPair<T>::value) {
    constexpr std::string_view kTuple = "a tuple of size 2";
    if (!value.is(JsonKind::Array)) return read_failure(invalid_type_text(describe_json_value(value), kTuple));
    const std::size_t given = value.size();
    if (given == 0) return read_failure(invalid_length_text(0, kTuple));
    auto element = value.elements().begin();
    auto first = read_wire_value<typename T::first_type>(*element);
    if (!first) return std::unexpected(std::move(first.error()));
    if (given == 1) return read_failure(invalid_length_text(1, kTuple));
    auto second = read_wire_value<typename T::second_type>(*++element);
    if (!second) return std::unexpected(std::move(second.error()));
    if (given > 2) return read_failure(invalid_length_text(given, elements_in_sequence_text(2)));
    return T{std::move(*first), std::move(*second)};
  } else if constexpr (NamedChoice<T>) {
    auto parts = read_enum_value(value);
    if (!parts) return std::unexpected(std::move(parts.error()));
    auto variant = variant_from_name<T>(parts->name);
    if (!variant) return std::unexpected(std::move(variant.error()));
    if (auto unit = check_unit_payload(parts->payload); !unit) return std::unexpected(std::move(unit.error()));
    return *variant;
  } else if constexpr (WireTaggedUnion<T>) {
    auto parts = read_enum_value(value);
    if (!parts) return std::unexpected(std::move(parts.error()));
    const auto index = find_name(T::kNames, parts->name);
    if (!index) return read_failure(unknown_variant_text(parts->name, T::kNames));
    return read_tagged_alternative<T>(*index, parts->payload);
  } else if constexpr (WireRecord<T>) {
    return read_wire_record<T>(value, WireRecordName{T::kDescription, {}});
  } else {
    static_assert(sizeof(T) == 0, "no wire reader for this type");
  }
}

}  // namespace brindlepot::core
