#include "core/wire/wire_value_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/message_values.h"
#include "core/input/mouse_button.h"
#include "core/settings/screen_arrangement.h"

namespace brindlepot::core {
namespace {

template <class T>
WireRead<T> read_json(std::string_view json, std::string_view type_name = {}) {
  auto document = JsonParser::parse_document(json);
  EXPECT_TRUE(document.has_value()) << json;
  if (!document) return read_failure(document.error().message());
  return read_wire_value<T>(document->root(), type_name);
}

// The failure text, or "ok" when the value reads.
template <class T>
std::string outcome(std::string_view json, std::string_view type_name = {}) {
  auto read = read_json<T>(json, type_name);
  return read ? std::string("ok") : read.error().message;
}

struct TextCase {
  std::string_view json;
  std::string_view expected;
};

TEST(WireValueReader, UnsignedIntegersKeepTheirRangeAndRefuseFloats) {
  const std::vector<TextCase> u16_cases = {
      {"65535", "ok"},
      {"65536", "invalid value: integer `65536`, expected u16"},
      {"-1", "invalid value: integer `-1`, expected u16"},
      {"10.0", "invalid type: floating point `10.0`, expected u16"},
      {"1e3", "invalid type: floating point `1000.0`, expected u16"},
      {"-0", "invalid type: floating point `-0.0`, expected u16"},
      {R"("10")", R"(invalid type: string "10", expected u16)"},
      {"null", "invalid type: unit value, expected u16"},
      {"true", "invalid type: boolean `true`, expected u16"},
      {"[1]", "invalid type: sequence, expected u16"},
      {"{}", "invalid type: map, expected u16"},
  };
  for (const auto& c : u16_cases) EXPECT_EQ(outcome<std::uint16_t>(c.json), c.expected) << c.json;

  EXPECT_EQ(outcome<std::uint8_t>("255"), "ok");
  EXPECT_EQ(outcome<std::uint8_t>("256"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(read_json<std::uint64_t>("18446744073709551615").value(), 18446744073709551615u);
  EXPECT_EQ(outcome<std::uint64_t>("18446744073709551616"),
            "invalid type: floating point `18446744073709552000.0`, expected u64");
  EXPECT_EQ(outcome<std::uint64_t>("-9223372036854775808"),
            "invalid value: integer `-9223372036854775808`, expected u64");
  EXPECT_EQ(outcome<std::uint64_t>("4.0"), "invalid type: floating point `4.0`, expected u64");
  EXPECT_EQ(outcome<std::uint64_t>("-5", "usize"), "invalid value: integer `-5`, expected usize");
}

TEST(WireValueReader, FloatsTakeAnyNumberButNothingElse) {
  EXPECT_EQ(read_json<double>("2").value(), 2.0);
  EXPECT_EQ(read_json<double>("-3").value(), -3.0);
  EXPECT_EQ(read_json<double>("1.75").value(), 1.75);
  EXPECT_EQ(read_json<double>("18446744073709551615").value(), 18446744073709551615.0);
  EXPECT_TRUE(std::signbit(read_json<double>("-0").value()));
  EXPECT_EQ(outcome<double>("null"), "invalid type: unit value, expected f64");
  EXPECT_EQ(outcome<double>(R"("1.5")"), R"(invalid type: string "1.5", expected f64)");
  EXPECT_EQ(outcome<double>("false"), "invalid type: boolean `false`, expected f64");
}

TEST(WireValueReader, TextsFlagsAndOptionalTexts) {
  const std::vector<TextCase> text_cases = {
      {R"("")", "ok"},
      {"5", "invalid type: integer `5`, expected a string"},
      {"null", "invalid type: unit value, expected a string"},
      {"[]", "invalid type: sequence, expected a string"},
  };
  for (const auto& c : text_cases) EXPECT_EQ(outcome<std::string>(c.json), c.expected) << c.json;
  EXPECT_EQ(read_json<std::string>(R"("a\n\u00e9\ud83d\ude00")").value(), "a\n\xc3\xa9\xf0\x9f\x98\x80");

  EXPECT_EQ(outcome<bool>("1"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(outcome<bool>(R"("yes")"), R"(invalid type: string "yes", expected a boolean)");
  EXPECT_EQ(read_json<std::optional<std::string>>("null").value(), std::nullopt);
  EXPECT_EQ(read_json<std::optional<std::string>>(R"("x")").value(), "x");
  EXPECT_EQ(outcome<std::optional<std::string>>("7"), "invalid type: integer `7`, expected a string");
}

TEST(WireValueReader, ByteListsAreArraysOfBytes) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(read_json<Bytes>("[]").value(), Bytes{});
  EXPECT_EQ(read_json<Bytes>("[0,255]").value(), (Bytes{0, 255}));
  EXPECT_EQ(outcome<Bytes>("[256]"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(outcome<Bytes>("[1.0]"), "invalid type: floating point `1.0`, expected u8");
  EXPECT_EQ(outcome<Bytes>("[1,-1,300]"), "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(outcome<Bytes>(R"("AAEC")"), R"(invalid type: string "AAEC", expected a sequence)");
}

TEST(WireValueReader, UnitEnumsByNameOrSingleKeyMap) {
  const std::vector<TextCase> platform_cases = {
      {R"("windows")", "ok"},
      {R"({"windows":null})", "ok"},
      {R"({"windows":{}})", "ok"},
      {R"("Windows")", "unknown variant `Windows`, expected one of `windows`, `macos`, `mock`"},
      {R"({"windows":1})", "invalid type: integer `1`, expected unit"},
      {R"({"windows":[]})", "invalid type: sequence, expected unit"},
      {R"({"windows":{"a":1}})", "invalid type: map, expected unit"},
      {R"({"windows":null,"macos":null})", "invalid value: map, expected map with a single key"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"3", "invalid type: integer `3`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
      {R"({"Mac":null})", "unknown variant `Mac`, expected one of `windows`, `macos`, `mock`"},
  };
  for (const auto& c : platform_cases) EXPECT_EQ(outcome<Platform>(c.json), c.expected) << c.json;
  EXPECT_EQ(read_json<Platform>(R"({"macos":null})").value(), Platform::Macos);

  EXPECT_EQ(outcome<ScreenArrangement>(R"("left")"), "unknown variant `left`, expected `mac-left` or `windows-left`");
  EXPECT_EQ(outcome<ClipboardKind>(R"("text/plain")"), "unknown variant `text/plain`, expected `text-plain`");
  EXPECT_EQ(outcome<DictationQuality>(R"("balanced")"),
            "unknown variant `balanced`, expected `Balanced` or `Accurate`");
  EXPECT_EQ(outcome<ScreenEdge>(R"("top")"), "unknown variant `top`, expected `left` or `right`");
  EXPECT_EQ(outcome<StatusLevel>(R"("debug")"), "unknown variant `debug`, expected one of `info`, `warning`, `error`");
  EXPECT_EQ(outcome<MouseButton>(R"("Left")"),
            "unknown variant `Left`, expected one of `left`, `right`, `middle`, `back`, `forward`");
  EXPECT_EQ(read_json<KeyboardAction>(R"("Dictate")").value(), KeyboardAction::Dictate);
  EXPECT_TRUE(outcome<KeyboardAction>(R"("Calculatorx")")
                  .starts_with("unknown variant `Calculatorx`, expected one of `VolumeUp`"));
}

TEST(WireValueReader, KeyCodesByNameAndUnknownWithItsCode) {
  EXPECT_EQ(read_json<KeyCode>(R"("F5")").value(), KeyCode::F5);
  EXPECT_EQ(read_json<KeyCode>(R"({"F5":null})").value(), KeyCode::F5);
  EXPECT_EQ(read_json<KeyCode>(R"({"F5":{}})").value(), KeyCode::F5);
  EXPECT_EQ(read_json<KeyCode>(R"({"Unknown":0})").value(), KeyCode::unknown(0));
  EXPECT_EQ(read_json<KeyCode>(R"({"Unknown":4294967295})").value(), KeyCode::unknown(4294967295u));
  const std::vector<TextCase> cases = {
      {R"({"Unknown":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"Unknown":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"Unknown":65.0})", "invalid type: floating point `65.0`, expected u32"},
      {R"({"Unknown":null})", "invalid type: unit value, expected u32"},
      {R"("Unknown")", "invalid type: unit variant, expected newtype variant"},
      {R"({"F5":1})", "invalid type: integer `1`, expected unit"},
      {R"({"F5":null,"F6":null})", "invalid value: map, expected map with a single key"},
      {"5", "invalid type: integer `5`, expected string or map"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<KeyCode>(c.json), c.expected) << c.json;
  const std::string lower = outcome<KeyCode>(R"("f5")");
  EXPECT_TRUE(lower.starts_with("unknown variant `f5`, expected one of `A`, `B`,")) << lower;
  EXPECT_TRUE(lower.ends_with("`MetaRight`, `Unknown`")) << lower;
}

TEST(WireValueReader, ModelStatesAndDictationPhases) {
  EXPECT_EQ(read_json<ModelState>(R"("Ready")").value(), ModelState::ready());
  EXPECT_EQ(read_json<ModelState>(R"({"Ready":null})").value(), ModelState::ready());
  EXPECT_EQ(read_json<ModelState>(R"({"Downloading":{"percent":40,"eta":3}})").value(), ModelState::downloading(40));
  EXPECT_EQ(read_json<ModelState>(R"({"Downloading":[7]})").value(), ModelState::downloading(7));
  EXPECT_EQ(read_json<ModelState>(R"({"Failed":{"reason":"x","code":5}})").value(), ModelState::failed("x"));
  EXPECT_EQ(read_json<DictationPhase>(R"({"Failed":["disk full"]})").value(), DictationPhase::failed("disk full"));
  const std::vector<TextCase> cases = {
      {R"("Downloading")", "invalid type: unit variant, expected struct variant"},
      {R"({"Downloading":40})", "invalid type: integer `40`, expected struct variant"},
      {R"({"Failed":null})", "invalid type: unit value, expected struct variant"},
      {R"({"Downloading":{}})", "missing field `percent`"},
      {R"({"Downloading":{"percent":256}})", "invalid value: integer `256`, expected u8"},
      {R"({"Downloading":[]})", "invalid length 0, expected struct variant ModelState::Downloading with 1 element"},
      {R"({"Downloading":[1,2]})", "invalid length 2, expected 1 element in sequence"},
      {R"({"Failed":{"reason":"a","reason":"b"}})", "duplicate field `reason`"},
      {R"({"Failed":[]})", "invalid length 0, expected struct variant ModelState::Failed with 1 element"},
      {R"({"Ready":1})", "invalid type: integer `1`, expected unit"},
      {R"("Idle")", "unknown variant `Idle`, expected one of `Missing`, `Downloading`, `Ready`, `Failed`"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<ModelState>(c.json), c.expected) << c.json;
  EXPECT_EQ(outcome<DictationPhase>(R"("Idle")"),
            "unknown variant `Idle`, expected one of `Listening`, `Transcribing`, `Done`, `Failed`");
  EXPECT_EQ(outcome<DictationPhase>(R"({"Failed":[]})"),
            "invalid length 0, expected struct variant DictationPhase::Failed with 1 element");
}

TEST(WireValueReader, EntryPointsAndMicrophonesAsRecords) {
  EXPECT_EQ(read_json<EntryPoint>(R"({"y_ratio":1,"edge":"left","extra":true})").value(),
            (EntryPoint{ScreenEdge::Left, 1.0}));
  EXPECT_EQ(read_json<EntryPoint>(R"(["right",0.5])").value(), (EntryPoint{ScreenEdge::Right, 0.5}));
  const std::vector<TextCase> cases = {
      {R"({"edge":"left"})", "missing field `y_ratio`"},
      {"{}", "missing field `edge`"},
      {R"({"edge":"left","edge":"right","y_ratio":0})", "duplicate field `edge`"},
      {R"(["left"])", "invalid length 1, expected struct EntryPoint with 2 elements"},
      {R"(["left",0.5,1])", "invalid length 3, expected 2 elements in sequence"},
      {R"({"edge":"top","y_ratio":0})", "unknown variant `top`, expected `left` or `right`"},
      {R"({"edge":"left","y_ratio":null})", "invalid type: unit value, expected f64"},
      {"5", "invalid type: integer `5`, expected struct EntryPoint"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<EntryPoint>(c.json), c.expected) << c.json;

  using Microphone = std::optional<SharedMicrophone>;
  EXPECT_EQ(read_json<Microphone>("null").value(), std::nullopt);
  EXPECT_EQ(read_json<Microphone>(R"(["0123456789abcdef","USB"])").value(),
            (SharedMicrophone{"0123456789abcdef", "USB"}));
  EXPECT_EQ(outcome<Microphone>(R"("USB")"), R"(invalid type: string "USB", expected struct SharedMicrophone)");
  EXPECT_EQ(outcome<Microphone>(R"(["x"])"), "invalid length 1, expected struct SharedMicrophone with 2 elements");
}

TEST(WireValueReader, ListsOfTextsAndModelPairs) {
  using Models = std::vector<ModelStateEntry>;
  EXPECT_EQ(read_json<Models>("[]").value(), Models{});
  EXPECT_EQ(read_json<Models>(R"([["Balanced","Ready"],["Accurate",{"Downloading":{"percent":40}}]])").value(),
            (Models{{DictationQuality::Balanced, ModelState::ready()},
                    {DictationQuality::Accurate, ModelState::downloading(40)}}));
  const std::vector<TextCase> cases = {
      {R"([["Balanced"]])", "invalid length 1, expected a tuple of size 2"},
      {"[[]]", "invalid length 0, expected a tuple of size 2"},
      {R"([["Balanced","Ready","x"]])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["Balanced"])", R"(invalid type: string "Balanced", expected a tuple of size 2)"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Models>(c.json), c.expected) << c.json;
  EXPECT_EQ(outcome<std::vector<std::string>>(R"(["a",1])"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(outcome<std::vector<std::string>>(R"("a")"), R"(invalid type: string "a", expected a sequence)");
}

std::string twelve_slots(std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += R"({"trigger":"F1"})";
  }
  return out + "]";
}

TEST(WireValueReader, KeySlotsRefuseUnknownKeysAndNeedTheirTrigger) {
  EXPECT_EQ(read_json<KeySlot>(R"({"trigger":"F5"})").value(), (KeySlot{KeyCode::F5, std::nullopt}));
  EXPECT_EQ(read_json<KeySlot>(R"(["F5","Mute"])").value(), (KeySlot{KeyCode::F5, KeyboardAction::Mute}));
  EXPECT_EQ(read_json<KeySlot>(R"(["F5",null])").value(), (KeySlot{KeyCode::F5, std::nullopt}));
  const std::vector<TextCase> cases = {
      {R"({"trigger":"F5","action":null,"note":1})", "unknown field `note`, expected `trigger` or `action`"},
      {R"({"action":"Mute"})", "missing field `trigger`"},
      {R"({"trigger":"F5","trigger":"F6"})", "duplicate field `trigger`"},
      {R"(["F5"])", "invalid length 1, expected struct KeySlot with 2 elements"},
      {"[]", "invalid length 0, expected struct KeySlot with 2 elements"},
      {R"(["F5",null,null])", "invalid length 3, expected 2 elements in sequence"},
      {"7", "invalid type: integer `7`, expected struct KeySlot"},
      {R"({"trigger":"F5","action":"mute"})",
       "unknown variant `mute`, expected one of `VolumeUp`, `VolumeDown`, "
       "`Mute`, `PlayPause`, `NextTrack`, `PreviousTrack`, `ScreenshotArea`, "
       "`ScreenshotFull`, `Calculator`, `BrowserBack`, `BrowserForward`, "
       "`ShowDesktop`, `BrightnessUp`, `BrightnessDown`, `WindowOverview`, "
       "`AppLauncher`, `QuickSettings`, `Dictate`"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<KeySlot>(c.json), c.expected) << c.json;
}

TEST(WireValueReader, ProfilesDefaultMissingPartsAndCountTheirSlots) {
  EXPECT_EQ(read_json<KeyboardProfile>("{}").value(), KeyboardProfile{});
  EXPECT_EQ(read_json<KeyboardProfile>("[]").value(), KeyboardProfile{});
  KeyboardProfile enabled;
  enabled.enabled = true;
  EXPECT_EQ(read_json<KeyboardProfile>("[true]").value(), enabled);
  EXPECT_EQ(read_json<KeyboardProfile>(R"({"enabled":true})").value(), enabled);

  const std::string eleven = R"({"slots":)" + twelve_slots(11) + "}";
  const std::string thirteen = R"({"slots":)" + twelve_slots(13) + "}";
  EXPECT_EQ(outcome<KeyboardProfile>(eleven), "invalid length 11, expected an array of length 12");
  EXPECT_EQ(outcome<KeyboardProfile>(thirteen), "invalid length 13, expected 12 elements in sequence");
  EXPECT_EQ(outcome<KeyboardProfile>(R"({"slots":{}})"), "invalid type: map, expected an array of length 12");
  EXPECT_EQ(outcome<KeyboardProfile>(R"({"enabled":"yes"})"), R"(invalid type: string "yes", expected a boolean)");
  EXPECT_EQ(outcome<KeyboardProfile>(R"({"enabled":true,"enabled":false})"), "duplicate field `enabled`");
  EXPECT_EQ(outcome<KeyboardProfile>(R"({"version":1})"), "unknown field `version`, expected `enabled` or `slots`");
  EXPECT_EQ(outcome<KeyboardProfile>(R"([false,[],1])"), "invalid length 0, expected an array of length 12");
  EXPECT_EQ(outcome<KeyboardProfile>("[false," + twelve_slots(12) + ",1]"),
            "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(outcome<KeyboardProfile>("true"), "invalid type: boolean `true`, expected struct KeyboardProfile");
}

}  // namespace
}  // namespace brindlepot::core
