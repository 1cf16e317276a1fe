#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "core/input/mouse_button.h"

namespace brindlepot::core {
namespace {

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The shared vocabularies, written out independently of the code's own lists.
const std::vector<std::string> kKeyNames = split(
    "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "Digit0 Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 "
    "Minus Equal BracketLeft BracketRight Backslash Semicolon Quote Backquote Comma Period Slash "
    "Space Tab Enter Backspace Delete Insert Escape Home End PageUp PageDown "
    "ArrowUp ArrowDown ArrowLeft ArrowRight CapsLock NumLock ScrollLock PrintScreen Pause ContextMenu "
    "VolumeUp VolumeDown VolumeMute MediaPlayPause MediaNext MediaPrevious LaunchCalculator BrightnessUp "
    "BrightnessDown MissionControl Launchpad Search Dictation DoNotDisturb "
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 F17 F18 F19 F20 "
    "Numpad0 Numpad1 Numpad2 Numpad3 Numpad4 Numpad5 Numpad6 Numpad7 Numpad8 Numpad9 NumpadAdd "
    "NumpadSubtract NumpadMultiply NumpadDivide NumpadDecimal NumpadEnter "
    "ShiftLeft ShiftRight ControlLeft ControlRight AltLeft AltRight MetaLeft MetaRight Unknown");
const std::vector<std::string> kButtonNames = split("left right middle back forward");
const std::vector<std::string> kActionNames = split(
    "VolumeUp VolumeDown Mute PlayPause NextTrack PreviousTrack ScreenshotArea ScreenshotFull Calculator "
    "BrowserBack BrowserForward ShowDesktop BrightnessUp BrightnessDown WindowOverview AppLauncher "
    "QuickSettings Dictate");

std::string one_of(const std::vector<std::string>& names) {
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", `" : "`") + names[i] + "`";
  return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

template <class Json>
std::string json_of(const Json& value) {
  std::string out;
  serialize_json(out, value);
  return out;
}

TEST(KeyCodeVocabulary, NamesIndicesAndLookupsAgree) {
  ASSERT_EQ(kKeyNames.size(), 127u);
  ASSERT_EQ(KeyCode::kVariantCount, 127u);
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    EXPECT_EQ(KeyCode::variant_names()[i], kKeyNames[i]);
    const auto by_name = KeyCode::variant_from_name(kKeyNames[i]);
    const auto by_bytes = KeyCode::variant_from_bytes(bytes_of(kKeyNames[i]));
    const auto by_index = KeyCode::variant_from_index(i);
    ASSERT_TRUE(by_name && by_bytes && by_index) << kKeyNames[i];
    EXPECT_EQ(static_cast<std::size_t>(*by_name), i);
    EXPECT_EQ(*by_bytes, *by_name);
    EXPECT_EQ(*by_index, *by_name);
    const KeyCode key = *by_name;
    EXPECT_EQ(key.name(), kKeyNames[i]);
    EXPECT_EQ(key.index(), i);
  }
}

TEST(KeyCodeVocabulary, ButtonsAndActionsAgreeWithTheirLists) {
  ASSERT_EQ(variant_count<MouseButton>(), kButtonNames.size());
  for (std::size_t i = 0; i < kButtonNames.size(); ++i) {
    const auto button = variant_from_name<MouseButton>(kButtonNames[i]);
    ASSERT_TRUE(button) << kButtonNames[i];
    EXPECT_EQ(variant_index(*button), i);
    EXPECT_EQ(variant_name(*button), kButtonNames[i]);
    EXPECT_EQ(variant_from_index<MouseButton>(i), button);
    EXPECT_EQ(variant_from_bytes<MouseButton>(bytes_of(kButtonNames[i])), button);
    EXPECT_EQ(json_of(*button), "\"" + kButtonNames[i] + "\"");
  }
  ASSERT_EQ(variant_count<KeyboardAction>(), kActionNames.size());
  for (std::size_t i = 0; i < kActionNames.size(); ++i) {
    const auto action = variant_from_name<KeyboardAction>(kActionNames[i]);
    ASSERT_TRUE(action) << kActionNames[i];
    EXPECT_EQ(variant_index(*action), i);
    EXPECT_EQ(variant_name(*action), kActionNames[i]);
    EXPECT_EQ(variant_from_index<KeyboardAction>(i), action);
    EXPECT_EQ(variant_from_bytes<KeyboardAction>(bytes_of(kActionNames[i])), action);
    EXPECT_EQ(json_of(*action), "\"" + kActionNames[i] + "\"");
  }
}

TEST(KeyCodeVocabulary, IndexOutOfRangeFailsWithTheCountOfItsType) {
  EXPECT_EQ(KeyCode::variant_from_index(126), KeyCode::Unknown);
  EXPECT_EQ(KeyCode::variant_from_index(127).error().message,
            "invalid value: integer `127`, expected variant index 0 <= i < 127");
  EXPECT_EQ(variant_from_index<MouseButton>(5).error().message,
            "invalid value: integer `5`, expected variant index 0 <= i < 5");
  EXPECT_EQ(variant_from_index<KeyboardAction>(18).error().message,
            "invalid value: integer `18`, expected variant index 0 <= i < 18");
  EXPECT_EQ(variant_from_index<KeyboardAction>(UINT64_MAX).error().message,
            "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 18");
}

TEST(KeyCodeVocabulary, UnknownNamesListEveryNameOfTheirType) {
  const std::string key_list = one_of(kKeyNames);
  const std::string button_list = one_of(kButtonNames);
  const std::string action_list = one_of(kActionNames);
  ASSERT_EQ(button_list, "one of `left`, `right`, `middle`, `back`, `forward`");

  struct Case {
    std::string name;
    std::string error;
  };
  // No case folding, no trimming, and names of one vocabulary mean nothing in another.
  const Case key_cases[] = {{"f5", "unknown variant `f5`, expected " + key_list},
                            {"escape", "unknown variant `escape`, expected " + key_list},
                            {" F5", "unknown variant ` F5`, expected " + key_list},
                            {"Mute", "unknown variant `Mute`, expected " + key_list},
                            {"", "unknown variant ``, expected " + key_list}};
  for (const Case& c : key_cases) {
    EXPECT_EQ(KeyCode::variant_from_name(c.name).error().message, c.error);
    EXPECT_EQ(KeyCode::variant_from_bytes(bytes_of(c.name)).error().message, c.error);
  }
  EXPECT_EQ(variant_from_name<MouseButton>("Left").error().message, "unknown variant `Left`, expected " + button_list);
  EXPECT_EQ(variant_from_name<KeyboardAction>("VolumeMute").error().message,
            "unknown variant `VolumeMute`, expected " + action_list);
  EXPECT_EQ(variant_from_name<KeyboardAction>("Unknown").error().message,
            "unknown variant `Unknown`, expected " + action_list);
}

TEST(KeyCodeVocabulary, ByteLookupShowsIllFormedUtf8AsReplacementCharacters) {
  const std::string button_list = one_of(kButtonNames);
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"l\xFF" "ft", "l\uFFFD" "ft"},
      {"\xE2\x82", "\uFFFD"},             // a truncated sequence is one replacement
      {"\xC0\xAF", "\uFFFD\uFFFD"},       // an overlong form: each byte on its own
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"caf\xC3\xA9", "caf\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(variant_from_bytes<MouseButton>(bytes_of(c.bytes)).error().message,
              "unknown variant `" + c.shown + "`, expected " + button_list);
  }
}

TEST(KeyCodeValue, UnknownCarriesItsCodeInEqualityOrderAndText) {
  EXPECT_EQ(KeyCode::unknown(65), KeyCode::unknown(65));
  EXPECT_NE(KeyCode::unknown(65), KeyCode::unknown(66));
  EXPECT_NE(KeyCode(KeyCode::F5), KeyCode(KeyCode::F6));
  EXPECT_EQ(KeyCode::unknown(7).raw_code(), 7u);
  EXPECT_EQ(KeyCode(KeyCode::A).raw_code(), 0u);

  std::map<KeyCode, int> keys{{KeyCode::unknown(9), 3}, {KeyCode::F5, 1}, {KeyCode::unknown(2), 2}, {KeyCode::A, 0}};
  std::vector<KeyCode> order;
  for (const auto& [key, value] : keys) order.push_back(key);
  EXPECT_EQ(order, (std::vector<KeyCode>{KeyCode::A, KeyCode::F5, KeyCode::unknown(2), KeyCode::unknown(9)}));
  EXPECT_EQ(keys.count(KeyCode::unknown(9)), 1u);
  EXPECT_EQ(keys.count(KeyCode::unknown(10)), 0u);
}

TEST(KeyCodeValue, DebugTextLabelAndJson) {
  struct Case {
    KeyCode key;
    std::string debug;
    std::string label;
    std::string json;
  };
  const Case cases[] = {
      {KeyCode::PrintScreen, "PrintScreen", "Print Screen", R"("PrintScreen")"},
      {KeyCode::VolumeUp, "VolumeUp", "Volume up key", R"("VolumeUp")"},
      {KeyCode::VolumeDown, "VolumeDown", "Volume down key", R"("VolumeDown")"},
      {KeyCode::VolumeMute, "VolumeMute", "Mute key", R"("VolumeMute")"},
      {KeyCode::MediaPlayPause, "MediaPlayPause", "Play / pause key", R"("MediaPlayPause")"},
      {KeyCode::MediaNext, "MediaNext", "Next track key", R"("MediaNext")"},
      {KeyCode::MediaPrevious, "MediaPrevious", "Previous track key", R"("MediaPrevious")"},
      {KeyCode::LaunchCalculator, "LaunchCalculator", "Calculator key", R"("LaunchCalculator")"},
      {KeyCode::BrightnessUp, "BrightnessUp", "Brightness up key", R"("BrightnessUp")"},
      {KeyCode::BrightnessDown, "BrightnessDown", "Brightness down key", R"("BrightnessDown")"},
      {KeyCode::MissionControl, "MissionControl", "Mission Control key", R"("MissionControl")"},
      {KeyCode::Launchpad, "Launchpad", "Launchpad key", R"("Launchpad")"},
      {KeyCode::Search, "Search", "Search / Spotlight key", R"("Search")"},
      {KeyCode::Dictation, "Dictation", "Dictation key", R"("Dictation")"},
      {KeyCode::DoNotDisturb, "DoNotDisturb", "Do Not Disturb key", R"("DoNotDisturb")"},
      {KeyCode::F12, "F12", "F12", R"("F12")"},
      {KeyCode::Pause, "Pause", "Pause", R"("Pause")"},
      {KeyCode::Digit1, "Digit1", "Digit1", R"("Digit1")"},
      {KeyCode::A, "A", "A", R"("A")"},
      {KeyCode::MetaRight, "MetaRight", "MetaRight", R"("MetaRight")"},
      {KeyCode::unknown(255), "Unknown(255)", "Unknown(255)", R"({"Unknown":255})"},
      {KeyCode::unknown(0), "Unknown(0)", "Unknown(0)", R"({"Unknown":0})"},
      {KeyCode::unknown(4294967295u), "Unknown(4294967295)", "Unknown(4294967295)", R"({"Unknown":4294967295})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.debug(), c.debug);
    EXPECT_EQ(key_label(c.key), c.label);
    EXPECT_EQ(json_of(c.key), c.json);
  }
}

}  // namespace
}  // namespace brindlepot::core
