#include "core/wire/wire_value_reader.h"

#include <fmt/format.h>

namespace brindlepot::core {

namespace {

constexpr std::string_view kSlotsExpected = "an array of length 12";

}  // namespace

std::string describe_json_value(JsonRef value) {
  switch (value.kind()) {
    case JsonKind::Null:
      return std::string(found::kUnitValue);
    case JsonKind::Boolean:
      return found::boolean(value.boolean());
    case JsonKind::Unsigned:
      return found::integer(value.unsigned_value());
    case JsonKind::Negative:
      return found::integer(value.negative_value());
    case JsonKind::Float:
      return found::floating_point(value.float_value());
    case JsonKind::String:
      return found::string(value.text());
    case JsonKind::Array:
      return std::string(found::kSequence);
    case JsonKind::Object:
      return std::string(found::kMap);
  }
  return std::string(found::kMap);
}

std::string WireRecordName::text() const {
  std::string out(prefix);
  out += name;
  return out;
}

std::string WireRecordName::with_fields(std::size_t count) const {
  return fmt::format("{}{} with {} element{}", prefix, name, count, count == 1 ? "" : "s");
}

std::string elements_in_sequence_text(std::size_t count) {
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

WireRead<std::uint64_t> read_unsigned_value(JsonRef value, std::uint64_t max, std::string_view word) {
  switch (value.kind()) {
    case JsonKind::Unsigned:
      if (value.unsigned_value() > max) {
        return read_failure(invalid_value_text(found::integer(value.unsigned_value()), word));
      }
      return value.unsigned_value();
    case JsonKind::Negative:
      return read_failure(invalid_value_text(found::integer(value.negative_value()), word));
    default:
      return read_failure(invalid_type_text(describe_json_value(value), word));
  }
}

WireRead<double> read_f64_value(JsonRef value) {
  switch (value.kind()) {
    case JsonKind::Unsigned:
      return static_cast<double>(value.unsigned_value());
    case JsonKind::Negative:
      return static_cast<double>(value.negative_value());
    case JsonKind::Float:
      return value.float_value();
    default:
      return read_failure(invalid_type_text(describe_json_value(value), "f64"));
  }
}

WireRead<bool> read_bool_value(JsonRef value) {
  if (value.is(JsonKind::Boolean)) return value.boolean();
  return read_failure(invalid_type_text(describe_json_value(value), "a boolean"));
}

WireRead<std::string> read_text_value(JsonRef value) {
  if (value.is(JsonKind::String)) return std::string(value.text());
  return read_failure(invalid_type_text(describe_json_value(value), "a string"));
}

WireRead<std::vector<std::uint8_t>> read_byte_list_value(JsonRef value) {
  if (!value.is(JsonKind::Array)) return read_failure(invalid_type_text(describe_json_value(value), "a sequence"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const JsonRef element : value.elements()) {
    auto byte = read_unsigned_value(element, 255, "u8");
    if (!byte) return std::unexpected(std::move(byte.error()));
    bytes.push_back(static_cast<std::uint8_t>(*byte));
  }
  return bytes;
}

WireRead<EnumParts> read_enum_value(JsonRef value) {
  if (value.is(JsonKind::String)) return EnumParts{value.text(), std::nullopt};
  if (value.is(JsonKind::Object)) {
    if (value.size() != 1) return read_failure(invalid_value_text(found::kMap, "map with a single key"));
    const auto member = *value.members().begin();
    return EnumParts{member.key, member.value};
  }
  return read_failure(invalid_type_text(describe_json_value(value), "string or map"));
}

WireRead<void> check_unit_payload(const std::optional<JsonRef>& payload) {
  if (!payload || payload->is(JsonKind::Null)) return {};
  if (payload->is(JsonKind::Object) && payload->size() == 0) return {};
  return read_failure(invalid_type_text(describe_json_value(*payload), "unit"));
}

WireRead<KeyCode> read_key_code_value(JsonRef value) {
  auto parts = read_enum_value(value);
  if (!parts) return std::unexpected(std::move(parts.error()));
  auto variant = KeyCode::variant_from_name(parts->name);
  if (!variant) return std::unexpected(std::move(variant.error()));
  if (*variant != KeyCode::Unknown) {
    if (auto unit = check_unit_payload(parts->payload); !unit) return std::unexpected(std::move(unit.error()));
    return KeyCode(*variant);
  }
  if (!parts->payload) return read_failure(invalid_type_text(found::kUnitVariant, "newtype variant"));
  auto code = read_unsigned_value(*parts->payload, 0xFFFFFFFFu, "u32");
  if (!code) return std::unexpected(std::move(code.error()));
  return KeyCode::unknown(static_cast<std::uint32_t>(*code));
}

WireRead<KeySlot> read_key_slot_value(JsonRef value) {
  KeySlot slot{KeyCode::F1, std::nullopt};
  const auto read_field = [&slot](KeySlot::Field field, JsonRef field_value) -> WireRead<void> {
    if (field == KeySlot::Field::Trigger) {
      auto trigger = read_key_code_value(field_value);
      if (!trigger) return std::unexpected(std::move(trigger.error()));
      slot.trigger = *trigger;
    } else {
      auto action = read_wire_value<std::optional<KeyboardAction>>(field_value);
      if (!action) return std::unexpected(std::move(action.error()));
      slot.action = *action;
    }
    return {};
  };

  if (value.is(JsonKind::Object)) {
    std::array<bool, 2> seen{};
    for (const auto& [key, field_value] : value.members()) {
      auto field = KeySlot::field_from_name(key);
      if (!field) return std::unexpected(std::move(field.error()));
      const auto index = static_cast<std::size_t>(*field);
      if (seen[index]) return read_failure(duplicate_field_text(KeySlot::kFieldNames[index]));
      seen[index] = true;
      if (auto read = read_field(*field, field_value); !read) return std::unexpected(std::move(read.error()));
    }
    if (!seen[0]) return read_failure(missing_field_text("trigger"));
    return slot;
  }
  if (value.is(JsonKind::Array)) {
    const std::size_t given = value.size();
    const WireRecordName record{"struct KeySlot", {}};
    auto element = value.elements().begin();
    if (given == 0) return read_failure(invalid_length_text(0, record.with_fields(2)));
    if (auto read = read_field(KeySlot::Field::Trigger, *element); !read)
      return std::unexpected(std::move(read.error()));
    if (given == 1) return read_failure(invalid_length_text(1, record.with_fields(2)));
    if (auto read = read_field(KeySlot::Field::Action, *++element); !read) {
      return std::unexpected(std::move(read.error()));
    }
    if (given > 2) return read_failure(invalid_length_text(given, elements_in_sequence_text(2)));
    return slot;
  }
  return read_failure(invalid_type_text(describe_json_value(value), "struct KeySlot"));
}

WireRead<std::array<KeySlot, KeyboardProfile::kSlotCount>> read_key_slots_value(JsonRef value) {
  if (!value.is(JsonKind::Array)) return read_failure(invalid_type_text(describe_json_value(value), kSlotsExpected));
  std::array<KeySlot, KeyboardProfile::kSlotCount> slots = KeyboardProfile::default_slots();
  std::size_t count = 0;
  for (const JsonRef element : value.elements()) {
    if (count == slots.size()) {
      return read_failure(invalid_length_text(value.size(), elements_in_sequence_text(slots.size())));
    }
    auto slot = read_key_slot_value(element);
    if (!slot) return std::unexpected(std::move(slot.error()));
    slots[count++] = *slot;
  }
  if (count < slots.size()) return read_failure(invalid_length_text(count, kSlotsExpected));
  return slots;
}

WireRead<KeyboardProfile> read_keyboard_profile_value(JsonRef value) {
  KeyboardProfile profile;
  const auto read_field = [&profile](KeyboardProfile::Field field, JsonRef field_value) -> WireRead<void> {
    if (field == KeyboardProfile::Field::Enabled) {
      auto enabled = read_bool_value(field_value);
      if (!enabled) return std::unexpected(std::move(enabled.error()));
      profile.enabled = *enabled;
    } else {
      auto slots = read_key_slots_value(field_value);
      if (!slots) return std::unexpected(std::move(slots.error()));
      profile.slots = *slots;
    }
    return {};
  };

  if (value.is(JsonKind::Object)) {
    std::array<bool, 2> seen{};
    for (const auto& [key, field_value] : value.members()) {
      auto field = KeyboardProfile::field_from_name(key);
      if (!field) return std::unexpected(std::move(field.error()));
      const auto index = static_cast<std::size_t>(*field);
      if (seen[index]) return read_failure(duplicate_field_text(KeyboardProfile::kFieldNames[index]));
      seen[index] = true;
      if (auto read = read_field(*field, field_value); !read) return std::unexpected(std::move(read.error()));
    }
    return profile;
  }
  if (value.is(JsonKind::Array)) {
    // Missing trailing elements keep the default profile's values.
    std::size_t index = 0;
    for (const JsonRef element : value.elements()) {
      if (index == 2) return read_failure(invalid_length_text(value.size(), elements_in_sequence_text(2)));
      if (auto read = read_field(static_cast<KeyboardProfile::Field>(index), element); !read) {
        return std::unexpected(std::move(read.error()));
      }
      ++index;
    }
    return profile;
  }
  return read_failure(invalid_type_text(describe_json_value(value), "struct KeyboardProfile"));
}

}  // namespace brindlepot::core
