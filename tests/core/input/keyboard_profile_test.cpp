#include "core/input/keyboard_profile.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brindlepot::core {
namespace {

using Action = KeyboardAction;

// Slot numbers as the user sees them: 1 to 12.
KeyboardProfile profile_with(bool enabled, std::initializer_list<std::pair<std::size_t, KeySlot>> slots) {
  KeyboardProfile profile;
  profile.enabled = enabled;
  for (const auto& [number, slot] : slots) profile.slots.at(number - 1) = slot;
  return profile;
}

std::string json_of(const KeyboardProfile& profile) {
  std::string out;
  serialize_json(out, profile);
  return out;
}

TEST(KeyboardProfile, DefaultIsDisabledWithFunctionKeysAndNoActions) {
  const KeyboardProfile profile;
  EXPECT_FALSE(profile.enabled);
  for (std::size_t i = 0; i < KeyboardProfile::kSlotCount; ++i) {
    EXPECT_EQ(profile.slots[i].trigger, KeyCode(static_cast<KeyCode::Variant>(KeyCode::F1 + i)));
    EXPECT_FALSE(profile.slots[i].action);
  }
  EXPECT_TRUE(profile.validate());
}

TEST(KeyboardProfile, DefaultProfileYieldsOnlyTheBuiltInMediaKeyActions) {
  const std::map<KeyCode, Action> builtin = {
      {KeyCode::VolumeUp, Action::VolumeUp},           {KeyCode::VolumeDown, Action::VolumeDown},
      {KeyCode::VolumeMute, Action::Mute},             {KeyCode::MediaPlayPause, Action::PlayPause},
      {KeyCode::MediaNext, Action::NextTrack},         {KeyCode::MediaPrevious, Action::PreviousTrack},
      {KeyCode::LaunchCalculator, Action::Calculator}, {KeyCode::BrightnessUp, Action::BrightnessUp},
      {KeyCode::BrightnessDown, Action::BrightnessDown}, {KeyCode::MissionControl, Action::WindowOverview},
      {KeyCode::Launchpad, Action::AppLauncher},       {KeyCode::Search, Action::AppLauncher},
  };
  const KeyboardProfile profile;
  for (std::size_t i = 0; i < KeyCode::kVariantCount; ++i) {
    const KeyCode key = static_cast<KeyCode::Variant>(i);
    const auto it = builtin.find(key);
    const std::optional<Action> expected = it == builtin.end() ? std::nullopt : std::optional(it->second);
    EXPECT_EQ(profile.action_for_key(key, 0), std::nullopt) << key;
    EXPECT_EQ(profile.action_for_key_event(key, 0), expected) << key;
    EXPECT_EQ(builtin_key_action(key), expected) << key;
  }
}

TEST(KeyboardProfile, LookupRules) {
  const auto enabled_f1 = profile_with(true, {{1, {KeyCode::F1, Action::VolumeUp}}});
  const auto disabled_f1 = profile_with(false, {{1, {KeyCode::F1, Action::VolumeUp}}});
  const auto media_override = profile_with(true, {{3, {KeyCode::VolumeUp, Action::Mute}}});
  const auto empty_media_slot = profile_with(true, {{3, {KeyCode::VolumeUp, std::nullopt}}});
  const auto empty_then_full =
      profile_with(true, {{2, {KeyCode::F2, std::nullopt}}, {5, {KeyCode::F2, Action::Calculator}}});
  const auto unknown_trigger = profile_with(true, {{4, {KeyCode::unknown(70000), Action::Dictate}}});
  const auto dictation_key = profile_with(true, {{6, {KeyCode::Dictation, Action::Dictate}}});

  struct Case {
    const char* what;
    const KeyboardProfile& profile;
    KeyCode key;
    ModifierSet modifiers;
    std::optional<Action> for_key;
    std::optional<Action> for_event;
  };
  const Case cases[] = {
      {"enabled slot", enabled_f1, KeyCode::F1, 0, Action::VolumeUp, Action::VolumeUp},
      {"Shift held", enabled_f1, KeyCode::F1, kModifierShift, std::nullopt, std::nullopt},
      {"Control held", enabled_f1, KeyCode::F1, kModifierControl, std::nullopt, std::nullopt},
      {"Alt held", enabled_f1, KeyCode::F1, kModifierAlt, std::nullopt, std::nullopt},
      {"Meta held", enabled_f1, KeyCode::F1, kModifierMeta, std::nullopt, std::nullopt},
      {"modifier blocks built-in", enabled_f1, KeyCode::VolumeMute, kModifierMeta, std::nullopt, std::nullopt},
      {"unassigned bits ignored", enabled_f1, KeyCode::F1, 0xF0, Action::VolumeUp, Action::VolumeUp},
      {"unmapped key", enabled_f1, KeyCode::F2, 0, std::nullopt, std::nullopt},
      {"disabled slot", disabled_f1, KeyCode::F1, 0, std::nullopt, std::nullopt},
      {"disabled keeps built-in", disabled_f1, KeyCode::VolumeMute, 0, std::nullopt, Action::Mute},
      {"slot overrides built-in", media_override, KeyCode::VolumeUp, 0, Action::Mute, Action::Mute},
      {"empty slot leaves built-in", empty_media_slot, KeyCode::VolumeUp, 0, std::nullopt, Action::VolumeUp},
      {"empty slot passed over", empty_then_full, KeyCode::F2, 0, Action::Calculator, Action::Calculator},
      {"unknown same code", unknown_trigger, KeyCode::unknown(70000), 0, Action::Dictate, Action::Dictate},
      {"unknown other code", unknown_trigger, KeyCode::unknown(70001), 0, std::nullopt, std::nullopt},
      {"Search built-in", enabled_f1, KeyCode::Search, 0, std::nullopt, Action::AppLauncher},
      {"Dictation has no built-in", enabled_f1, KeyCode::Dictation, 0, std::nullopt, std::nullopt},
      {"DoNotDisturb has no built-in", enabled_f1, KeyCode::DoNotDisturb, 0, std::nullopt, std::nullopt},
      {"Dictation mapped", dictation_key, KeyCode::Dictation, 0, Action::Dictate, Action::Dictate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.profile.action_for_key(c.key, c.modifiers), c.for_key) << c.what;
    EXPECT_EQ(c.profile.action_for_key_event(c.key, c.modifiers), c.for_event) << c.what;
  }
}

TEST(KeyboardProfile, ValidationReportsTheFirstFaultySlot) {
  const std::string not_allowed = "Only function-row, media and screenshot keys can be assigned.";
  const std::string duplicate = "Two actions use the same key. Choose a different key or clear one slot.";
  struct Case {
    const char* what;
    KeyboardProfile profile;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"empty slot then action share a trigger",
       profile_with(true, {{2, {KeyCode::F2, std::nullopt}}, {5, {KeyCode::F2, Action::Calculator}}}), std::nullopt},
      {"two empty slots share a trigger",
       profile_with(true, {{2, {KeyCode::F2, std::nullopt}}, {5, {KeyCode::F2, std::nullopt}}}), std::nullopt},
      {"every allowed kind",
       profile_with(false, {{1, {KeyCode::PrintScreen, Action::ScreenshotFull}},
                            {2, {KeyCode::DoNotDisturb, Action::QuickSettings}},
                            {3, {KeyCode::Search, Action::AppLauncher}}}),
       std::nullopt},
      {"two actions on one key",
       profile_with(true, {{2, {KeyCode::F2, Action::Mute}}, {5, {KeyCode::F2, Action::Calculator}}}), duplicate},
      {"letter in an empty slot", profile_with(true, {{7, {KeyCode::A, std::nullopt}}}), not_allowed},
      {"F13 not allowed", profile_with(true, {{1, {KeyCode::F13, Action::Mute}}}), not_allowed},
      {"modifier not allowed", profile_with(true, {{1, {KeyCode::ShiftLeft, std::nullopt}}}), not_allowed},
      {"Unknown not allowed", profile_with(true, {{12, {KeyCode::unknown(5), std::nullopt}}}), not_allowed},
      {"disabled profile validated too", profile_with(false, {{7, {KeyCode::A, std::nullopt}}}), not_allowed},
      {"duplicate in slot 3 before a letter in slot 5",
       profile_with(true, {{1, {KeyCode::F3, Action::Mute}},
                           {3, {KeyCode::F3, Action::Calculator}},
                           {5, {KeyCode::A, std::nullopt}}}),
       duplicate},
      {"letter in slot 2 before a duplicate in slot 4",
       profile_with(true, {{1, {KeyCode::F4, Action::Mute}},
                           {2, {KeyCode::Z, std::nullopt}},
                           {4, {KeyCode::F4, Action::Calculator}}}),
       not_allowed},
  };
  for (const Case& c : cases) {
    const auto result = c.profile.validate();
    if (c.error) {
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error().message(), *c.error) << c.what;
    } else {
      EXPECT_TRUE(result) << c.what << ": " << (result ? "" : result.error().message());
    }
  }
}

TEST(KeyboardProfile, AllowedTriggersAreExactlyPrintScreenMediaAndF1ToF12) {
  std::vector<std::string_view> allowed;
  for (std::size_t i = 0; i < KeyCode::kVariantCount; ++i) {
    const KeyCode key = static_cast<KeyCode::Variant>(i);
    if (is_allowed_trigger(key)) allowed.push_back(key.name());
  }
  EXPECT_EQ(allowed, (std::vector<std::string_view>{
                         "PrintScreen", "VolumeUp", "VolumeDown", "VolumeMute", "MediaPlayPause", "MediaNext",
                         "MediaPrevious", "LaunchCalculator", "BrightnessUp", "BrightnessDown", "MissionControl",
                         "Launchpad", "Search", "Dictation", "DoNotDisturb", "F1", "F2", "F3", "F4", "F5", "F6",
                         "F7", "F8", "F9", "F10", "F11", "F12"}));
  EXPECT_FALSE(is_allowed_trigger(KeyCode::unknown(0)));
}

TEST(KeyboardProfile, JsonFormWritesEveryFieldInOrder) {
  const std::string empty_slots =
      R"({"trigger":"F1","action":null},{"trigger":"F2","action":null},{"trigger":"F3","action":null},)"
      R"({"trigger":"F4","action":null},{"trigger":"F5","action":null},{"trigger":"F6","action":null},)"
      R"({"trigger":"F7","action":null},{"trigger":"F8","action":null},{"trigger":"F9","action":null},)"
      R"({"trigger":"F10","action":null},{"trigger":"F11","action":null},{"trigger":"F12","action":null})";
  EXPECT_EQ(json_of(KeyboardProfile{}), R"({"enabled":false,"slots":[)" + empty_slots + "]}");

  const auto profile =
      profile_with(true, {{1, {KeyCode::unknown(65), Action::Dictate}}, {12, {KeyCode::VolumeMute, Action::Mute}}});
  const std::string json = json_of(profile);
  EXPECT_TRUE(json.starts_with(R"({"enabled":true,"slots":[{"trigger":{"Unknown":65},"action":"Dictate"},)")) << json;
  EXPECT_TRUE(json.ends_with(R"(,{"trigger":"VolumeMute","action":"Mute"}]})")) << json;
}

TEST(KeyboardProfile, FieldNamesMatchExactly) {
  EXPECT_EQ(KeySlot::field_from_name("trigger"), KeySlot::Field::Trigger);
  EXPECT_EQ(KeySlot::field_from_name("action"), KeySlot::Field::Action);
  EXPECT_EQ(KeySlot::field_from_name("Action").error().message,
            "unknown field `Action`, expected `trigger` or `action`");
  EXPECT_EQ(KeyboardProfile::field_from_name("enabled"), KeyboardProfile::Field::Enabled);
  EXPECT_EQ(KeyboardProfile::field_from_name("slots"), KeyboardProfile::Field::Slots);
  EXPECT_EQ(KeyboardProfile::field_from_name("slot").error().message,
            "unknown field `slot`, expected `enabled` or `slots`");
}

}  // namespace
}  // namespace brindlepot::core
