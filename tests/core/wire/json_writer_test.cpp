#include "core/wire/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/wire/message_values.h"
#include "core/settings/screen_arrangement.h"

namespace brindlepot::core {
namespace {

std::string f64(double value) {
  std::string out;
  append_json_f64(out, value);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

template <class T>
std::string json_of(const T& value) {
  std::string out;
  write_json_value(out, value);
  return out;
}

struct FloatCase {
  double value;
  std::string_view text;
};

TEST(JsonWriter, FloatLayout) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const FloatCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {100.0, "100.0"},
      {123.0, "123.0"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.5, "0.5"},
      {0.25, "0.25"},
      {-2.5, "-2.5"},
      {12.5, "12.5"},
      {123456.789, "123456.789"},
      // Plain notation from 1e-5 ...
      {1e-5, "0.00001"},
      {0.00001234, "0.00001234"},
      {9.999999999999999e-6, "9.999999999999999e-6"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-1e-7, "-1e-7"},
      // ... up to but not including 1e16.
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1234567890123456.7, "1234567890123456.8"},
      {1e16, "1e16"},
      {-1e16, "-1e16"},
      {1.2345678901234568e16, "1.2345678901234568e16"},
      {1e21, "1e21"},
      {1e100, "1e100"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {kInf, "null"},
      {-kInf, "null"},
      {std::nan(""), "null"},
      {-std::nan(""), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(f64(c.value), c.text) << c.text;
}

TEST(JsonWriter, FloatTextReadsBackToTheSameDouble) {
  const double samples[] = {0.1,
                            1.0 / 3.0,
                            2.0 / 3.0,
                            1e-5,
                            3.14159e-300,
                            6.02214076e23,
                            4503599627370497.0,
                            -7.25e-9,
                            0.000123456789012345678};
  for (double value : samples) {
    const std::string text = f64(value);
    EXPECT_EQ(std::stod(text), value) << text;
  }
}

struct EscapeCase {
  std::string_view text;
  std::string_view json;
};

TEST(JsonWriter, StringEscapes) {
  using namespace std::string_view_literals;
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Users", R"("C:\\Users")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\0"sv, R"("\u0000")"},
      {"\x01\x0b\x0e\x1f", R"("\u0001\u000b\u000e\u001f")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      // Non-ASCII text travels as raw UTF-8: a line feed and e acute.
      {"line\n\xc3\xa9", "\"line\\n\xc3\xa9\""},
      {"\xf0\x9f\x8e\xa4 mic", "\"\xf0\x9f\x8e\xa4 mic\""},
      // Ill-formed UTF-8 never reaches the wire as such.
      {"a\xff"
       "b",
       "\"a\xef\xbf\xbd"
       "b\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.json) << c.json;
}

TEST(JsonWriter, Integers) {
  std::string out;
  append_json_u64(out, 0);
  out += ' ';
  append_json_u64(out, 18446744073709551615u);
  EXPECT_EQ(out, "0 18446744073709551615");
  EXPECT_EQ(json_of(std::uint8_t{255}), "255");
  EXPECT_EQ(json_of(std::uint16_t{65535}), "65535");
}

TEST(JsonWriter, ValueTypes) {
  EXPECT_EQ(json_of(EntryPoint{ScreenEdge::Right, 0.25}), R"({"edge":"right","y_ratio":0.25})");
  EXPECT_EQ(json_of(EntryPoint{ScreenEdge::Left, std::nan("")}), R"({"edge":"left","y_ratio":null})");
  EXPECT_EQ(json_of(SharedMicrophone{"0123456789abcdef", "USB Microphone"}),
            R"({"owner_device_id":"0123456789abcdef","name":"USB Microphone"})");
  EXPECT_EQ(json_of(ModelState::missing()), R"("Missing")");
  EXPECT_EQ(json_of(ModelState::downloading(42)), R"({"Downloading":{"percent":42}})");
  EXPECT_EQ(json_of(ModelState::ready()), R"("Ready")");
  EXPECT_EQ(json_of(ModelState::failed("disk \"full\"")), R"({"Failed":{"reason":"disk \"full\""}})");
  EXPECT_EQ(json_of(DictationPhase::listening()), R"("Listening")");
  EXPECT_EQ(json_of(DictationPhase::transcribing()), R"("Transcribing")");
  EXPECT_EQ(json_of(DictationPhase::done()), R"("Done")");
  EXPECT_EQ(json_of(DictationPhase::failed("x")), R"({"Failed":{"reason":"x"}})");
  EXPECT_EQ(json_of(Platform::Macos), R"("macos")");
  EXPECT_EQ(json_of(StatusLevel::Error), R"("error")");
  EXPECT_EQ(json_of(ClipboardKind::TextPlain), R"("text-plain")");
  EXPECT_EQ(json_of(ScreenArrangement::MacLeft), R"("mac-left")");
  EXPECT_EQ(json_of(DictationQuality::Accurate), R"("Accurate")");
  EXPECT_EQ(json_of(KeyCode::unknown(173)), R"({"Unknown":173})");
  EXPECT_EQ(json_of(KeyCode(KeyCode::F5)), R"("F5")");
  EXPECT_EQ(json_of(std::vector<std::uint8_t>{}), "[]");
  EXPECT_EQ(json_of(std::vector<std::uint8_t>{0, 255}), "[0,255]");
  EXPECT_EQ(json_of(std::vector<std::string>{}), "[]");
  EXPECT_EQ(json_of(std::vector<std::string>{"USB Microphone", "Headset"}), R"(["USB Microphone","Headset"])");
  EXPECT_EQ(json_of(std::vector<ModelStateEntry>{}), "[]");
  EXPECT_EQ(json_of(std::vector<ModelStateEntry>{{DictationQuality::Balanced, ModelState::ready()},
                                                 {DictationQuality::Accurate, ModelState::downloading(40)}}),
            R"([["Balanced","Ready"],["Accurate",{"Downloading":{"percent":40}}]])");
  EXPECT_EQ(json_of(std::optional<std::string>{}), "null");
  EXPECT_EQ(json_of(std::optional<SharedMicrophone>{}), "null");
}

}  // namespace
}  // namespace brindlepot::core
