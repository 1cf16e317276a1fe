#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/key_code.h"
#include "core/keyboard_profile.h"
#include "core/message_values.h"
#include "core/named_choice.h"
#include "core/wire_fields.h"

// The compact JSON writer of the wire: values are appended straight into one growing buffer,
// with no whitespace and no intermediate tree. Both copies of the program must produce the same
// bytes for the same message, so every layout rule here is fixed, not left to a library.
namespace brindlepot::core {

// A JSON string: quote and backslash escaped, \b \t \n \f \r by name, every other byte below
// 0x20 as \u00xx (lower-case hex). Everything else, DEL and raw UTF-8 included, is copied as is,
// except that each ill-formed UTF-8 stretch becomes U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// Decimal digits, no sign, no leading zeros.
void append_json_u64(std::string& out, std::uint64_t value);

// The shortest digits that read back to the same double, laid out in plain notation for
// magnitudes from 1e-5 up to (not including) 1e16 and in scientific notation outside:
// "0.0", "-0.0", "1.0", "0.1", "0.00001", "1e-6", "1000000000000000.0", "1e16", "1.5e-7".
// NaN and the infinities are written as null.
void append_json_f64(std::string& out, double value);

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
