#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/json_text.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_profile.h"
#include "core/wire/message_values.h"
#include "core/base/named_choice.h"
#include "core/wire/wire_fields.h"

// The compact JSON writer of the wire: values are appended straight into one growing buffer,
// with no whitespace and no intermediate tree. Both copies of the program must produce the same
// bytes for the same message, so every layout rule here is fixed, not left to a library.
namespace brindlepot::core {

// One value of any field type, as it stands after the key of its field.
void write_json_value(std::string& out, bool value);
void write_json_value(std::string& out, std::uint8_t value);
void write_json_value(std::string& out, std::uint16_t value);
void write_json_value(std::string& out, std::uint64_t value);
void write_json_value(std::string& out, double value);
void write_json_value(std::string& out, const std::string& value);
void write_json_value(std::string& out, KeyCode value);
void write_json_value(std::string& out, const KeyboardProfile& value);
template <NamedChoice E>
void write_json_value(std::string& out, E value);
template <class T>
void write_json_value(std::string& out, const std::optional<T>& value);
template <class T>
void write_json_value(std::string& out, const std::vector<T>& value);
template <class A, class B>
void write_json_value(std::string& out, const std::pair<A, B>& value);
template <WireRecord R>
requires(!WireTaggedUnion<R>) void write_json_value(std::string& out, const R& value);
template <WireTaggedUnion U>
void write_json_value(std::string& out, const U& value);

// The record's fields in declared order as `"name":value` pairs joined by commas; a leading
// comma when `after_other_fields` (the message writer puts the tag entry first).
template <WireRecord R>
void write_json_fields(std::string& out, const R& record, bool after_other_fields) {
  bool first = !after_other_fields;
  for_each_wire_field<R>([&](const auto& field) {
    if (!first) out += ',';
    first = false;
    // Field names are fixed lower-case identifiers: nothing in them needs escaping.
    out += '"';
    out += field.name;
    out += "\":";
    write_json_value(out, field.get(record));
  });
}

template <NamedChoice E>
void write_json_value(std::string& out, E value) {
  // Choice names are fixed ASCII words: nothing in them needs escaping.
  out += '"';
  out += variant_name(value);
  out += '"';
}

template <class T>
void write_json_value(std::string& out, const std::optional<T>& value) {
  if (value) {
    write_json_value(out, *value);
  } else {
    out += "null";
  }
}

template <class T>
void write_json_value(std::string& out, const std::vector<T>& value) {
  out += '[';
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i > 0) out += ',';
    write_json_value(out, value[i]);
  }
  out += ']';
}

template <class A, class B>
void write_json_value(std::string& out, const std::pair<A, B>& value) {
  out += '[';
  write_json_value(out, value.first);
  out += ',';
  write_json_value(out, value.second);
  out += ']';
}

template <WireRecord R>
requires(!WireTaggedUnion<R>) void write_json_value(std::string& out, const R& value) {
  out += '{';
  write_json_fields(out, value, false);
  out += '}';
}

template <WireTaggedUnion U>
void write_json_value(std::string& out, const U& value) {
  std::visit(
      [&](const auto& alternative) {
        using A = std::remove_cvref_t<decltype(alternative)>;
        if constexpr (wire_field_count_v<A> == 0) {
          out += '"';
          out += A::kName;
          out += '"';
        } else {
          out += "{\"";
          out += A::kName;
          out += "\":{";
          write_json_fields(out, alternative, false);
          out += "}}";
        }
      },
      value.value);
}

}  // namespace brindlepot::core
