#include "core/settings/keyboard_profile_toml.h"

#include <fmt/format.h>

#include <string>

#include "core/settings/toml_record_reader.h"
#include "core/settings/toml_value_reader.h"
#include "core/settings/toml_value_writer.h"

namespace brindlepot::core {
namespace toml_read {
namespace {

constexpr RecordKey kSlotKeys[] = {{"trigger", Presence::Required}, {"action", Presence::Optional}};
constexpr RecordShape kSlotShape{"struct KeySlot", kSlotKeys, "struct KeySlot with 2 elements", true};

constexpr RecordKey kProfileKeys[] = {{"enabled", Presence::Defaulted}, {"slots", Presence::Defaulted}};
constexpr RecordShape kProfileShape{"struct KeyboardProfile", kProfileKeys, {}};

constexpr std::string_view kSlotsExpected = "an array of length 12";

ReadResult<std::array<KeySlot, KeyboardProfile::kSlotCount>> slots(const toml::node& node) {
  const auto* array = node.as_array();
  if (array == nullptr) return read_failure(invalid_type_text(describe(node), kSlotsExpected));
  std::array<KeySlot, KeyboardProfile::kSlotCount> out = KeyboardProfile::default_slots();
  // Element by element, as a fixed-size sequence reads: a faulty slot before the end of a
  // short array is reported before the missing ones.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i >= array->size()) return read_failure(invalid_length_text(i, kSlotsExpected));
    auto slot = key_slot(*array->get(i));
    if (!slot) return std::unexpected(std::move(slot).error());
    out[i] = *slot;
  }
  if (array->size() > out.size()) return read_failure(invalid_length_text(array->size(), "fewer elements in array"));
  return out;
}

}  // namespace

ReadResult<KeyCode> key_code(const toml::node& node) {
  auto parts = split_choice(node);
  if (!parts) return std::unexpected(std::move(parts).error());
  auto variant = KeyCode::variant_from_name(parts->name);
  if (!variant) return std::unexpected(std::move(variant).error());
  if (*variant != KeyCode::Unknown) {
    if (auto payload = unit_payload(parts->payload); !payload) return std::unexpected(std::move(payload).error());
    return KeyCode(*variant);
  }
  if (parts->payload == nullptr) return read_failure(invalid_type_text(found::kUnitVariant, "newtype variant"));
  auto code = u32(*parts->payload);
  if (!code) return std::unexpected(std::move(code).error());
  return KeyCode::unknown(*code);
}

ReadResult<KeyboardAction> keyboard_action(const toml::node& node) {
  auto index = named_choice(node, variant_names<KeyboardAction>());
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<KeyboardAction>(*index);
}

ReadResult<KeySlot> key_slot(const toml::node& node) {
  KeySlot slot{KeyCode::F1, std::nullopt};
  auto result = record(node, kSlotShape, [&slot](std::size_t index, const toml::node& value) -> ReadResult<void> {
    if (index == 0) return store(slot.trigger, key_code(value));
    return store(slot.action, keyboard_action(value));
  });
  if (!result) return std::unexpected(std::move(result).error());
  return slot;
}

ReadResult<KeyboardProfile> keyboard_profile(const toml::node& node) {
  KeyboardProfile profile;
  auto result = record(node, kProfileShape, [&profile](std::size_t index, const toml::node& value) -> ReadResult<void> {
    if (index == 0) return store(profile.enabled, flag(value));
    return store(profile.slots, slots(value));
  });
  if (!result) return std::unexpected(std::move(result).error());
  return profile;
}

}  // namespace toml_read

namespace toml_write {

void keyboard_profile(Document& document, const KeyboardProfile& profile) {
  document.table("keyboard");
  document.line("enabled", flag(profile.enabled));
  for (const KeySlot& slot : profile.slots) {
    document.array_table("keyboard.slots");
    if (!slot.trigger.is_unknown()) document.line("trigger", choice(slot.trigger.name()));
    if (slot.action) document.line("action", choice(variant_name(*slot.action)));
    if (slot.trigger.is_unknown()) {
      document.table("keyboard.slots.trigger");
      document.line("Unknown", unsigned_integer(slot.trigger.raw_code()));
    }
  }
}

}  // namespace toml_write

}  // namespace brindlepot::core
