#include "core/settings/toml_value_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/toml_doc.h"

namespace brindlepot::core {
namespace {

using test::TomlValue;

// Every reader reduced to "ok" or its failure text, so one table covers all kinds.
using Reader = std::function<std::string(const toml::node&)>;

template <typename T>
Reader outcome(ReadResult<T> (*read)(const toml::node&)) {
  return [read](const toml::node& node) -> std::string {
    auto result = read(node);
    if (!result) {
      EXPECT_TRUE(result.error().path.empty());
      return result.error().message;
    }
    return "ok";
  };
}

struct FailureCase {
  const char* kind;
  Reader read;
  const char* value;
  const char* expected;
};

TEST(TomlValueReader, EachKindAcceptsItsFormsAndNamesWhatItGot) {
  const Reader text = outcome(&toml_read::text);
  const Reader flag = outcome(&toml_read::flag);
  const Reader u16 = outcome(&toml_read::u16);
  const Reader u32 = outcome(&toml_read::u32);
  const Reader u64 = outcome(&toml_read::u64);
  const Reader usize = outcome(&toml_read::usize);
  const Reader duration = outcome(&toml_read::duration_ms);
  const Reader f64 = outcome(&toml_read::f64);
  const Reader ip = outcome(&toml_read::ip_address);
  const Reader path = outcome(&toml_read::path);

  const FailureCase cases[] = {
      {"text", text, R"("anything")", "ok"},
      {"text", text, "1979-05-27T07:32:00Z", "ok"},
      {"text", text, "5", "invalid type: integer `5`, expected a string"},
      {"text", text, "[1]", "invalid type: sequence, expected a string"},
      {"text", text, "{ a = 1 }", "invalid type: map, expected a string"},
      {"flag", flag, "true", "ok"},
      {"flag", flag, R"("true")", R"(invalid type: string "true", expected a boolean)"},
      {"flag", flag, "1979-05-27", R"(invalid type: string "1979-05-27", expected a boolean)"},
      {"u16", u16, "0", "ok"},
      {"u16", u16, "65535", "ok"},
      {"u16", u16, "65536", "invalid value: integer `65536`, expected u16"},
      {"u16", u16, "-1", "invalid value: integer `-1`, expected u16"},
      {"u16", u16, "10.0", "invalid type: floating point `10.0`, expected u16"},
      {"u16", u16, R"("10")", R"(invalid type: string "10", expected u16)"},
      {"u16", u16, "false", "invalid type: boolean `false`, expected u16"},
      {"u32", u32, "4294967295", "ok"},
      {"u32", u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"u64", u64, "9223372036854775807", "ok"},
      {"u64", u64, "-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u64"},
      {"u64", u64, "1.5", "invalid type: floating point `1.5`, expected u64"},
      {"usize", usize, "4096", "ok"},
      {"usize", usize, "-5", "invalid value: integer `-5`, expected usize"},
      {"usize", usize, "nan", "invalid type: floating point `NaN`, expected usize"},
      {"usize", usize, "-inf", "invalid type: floating point `-inf`, expected usize"},
      {"duration", duration, "500", "ok"},
      {"duration", duration, "-5", "invalid value: integer `-5`, expected u64"},
      {"duration", duration, "2.5", "invalid type: floating point `2.5`, expected u64"},
      {"duration", duration, "[]", "invalid type: sequence, expected u64"},
      {"f64", f64, "12", "ok"},
      {"f64", f64, "-0.5e3", "ok"},
      {"f64", f64, R"("1.0")", R"(invalid type: string "1.0", expected f64)"},
      {"f64", f64, "07:32:00.25", R"(invalid type: string "07:32:00.25", expected f64)"},
      {"ip", ip, R"("0.0.0.0")", "ok"},
      {"ip", ip, R"("fe80::1")", "ok"},
      {"ip", ip, R"("192.168.1")", "invalid IP address syntax"},
      {"ip", ip, R"("localhost")", "invalid IP address syntax"},
      {"ip", ip, "1979-05-27", "invalid IP address syntax"},
      {"ip", ip, "127", "invalid type: integer `127`, expected IP address"},
      {"path", path, R"('C:\logs\app.log')", "ok"},
      {"path", path, "1979-05-27", "ok"},
      {"path", path, "true", "invalid type: boolean `true`, expected path string"},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(c.read(TomlValue(c.value)), c.expected) << c.kind << " = " << c.value;
  }
}

TEST(TomlValueReader, ValuesReadAsWritten) {
  EXPECT_EQ(*toml_read::f64(TomlValue("12")), 12.0) << "an integer is taken as its float";
  EXPECT_EQ(*toml_read::u16(TomlValue("47921")), 47921);
  EXPECT_EQ(*toml_read::duration_ms(TomlValue("1500")), std::chrono::milliseconds(1500));
  EXPECT_EQ(*toml_read::duration_ms(TomlValue("9223372036854775807")), std::chrono::milliseconds(9223372036854775807));
  EXPECT_EQ(*toml_read::ip_address(TomlValue(R"("::1")")), *IpAddress::parse("::1"));
  EXPECT_EQ(*toml_read::text(TomlValue(R"("tab\there")")), "tab\there");
  EXPECT_EQ(*toml_read::path(TomlValue(R"("logs/Grüße.log")")), toml_read::path_from_utf8("logs/Grüße.log"));
  EXPECT_TRUE(toml_read::path(TomlValue(R"("logs/Grüße.log")"))->u8string() == u8"logs/Grüße.log");
}

TEST(TomlValueReader, DateTimesReadAsTheirStandardText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1979-05-27T07:32:00Z", "1979-05-27T07:32:00Z"},
      {"1979-05-27 07:32:00-07:30", "1979-05-27T07:32:00-07:30"},
      {"1979-05-27T00:32:00.999999+05:00", "1979-05-27T00:32:00.999999+05:00"},
      {"1979-05-27T07:32:00", "1979-05-27T07:32:00"},
      {"1979-05-27", "1979-05-27"},
      {"07:32:00.5", "07:32:00.5"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(*toml_read::text(TomlValue(value)), expected) << value;
}

// Declared order of the choices in these tests.
constexpr std::string_view kRoleNames[] = {"controller", "receiver"};
constexpr std::string_view kPlatformNames[] = {"windows", "macos", "mock"};

TEST(TomlNamedChoice, AcceptsTheNameOrATableWithAnEmptyPayload) {
  const std::pair<const char*, std::size_t> cases[] = {
      {R"("controller")", 0},     {R"("receiver")", 1},          {"{ receiver = {} }", 1},
      {"{ controller = [] }", 0}, {R"({ "receiver" = {} })", 1},
  };
  for (const auto& [value, index] : cases) {
    const auto result = toml_read::named_choice(TomlValue(value), kRoleNames);
    ASSERT_TRUE(result) << value << ": " << result.error().message;
    EXPECT_EQ(*result, index) << value;
  }
}

TEST(TomlNamedChoice, FailureTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "wanted exactly 1 element, found 0 elements"},
      {"{ controller = {}, receiver = {} }", "wanted exactly 1 element, more than 1 element"},
      {"{ nobody = 1, receiver = 2 }", "wanted exactly 1 element, more than 1 element"},
      {"1", "invalid type: unit variant, expected string only"},
      {"true", "invalid type: unit variant, expected string only"},
      {"[]", "invalid type: unit variant, expected string only"},
      {"1979-05-27", "invalid type: unit variant, expected string only"},
      {R"("Controller")", "unknown variant `Controller`, expected `controller` or `receiver`"},
      {R"("")", "unknown variant ``, expected `controller` or `receiver`"},
      {"{ Receiver = 1 }", "unknown variant `Receiver`, expected `controller` or `receiver`"},
      {"{ controller = { a = 1 } }", "expected empty table"},
      {"{ controller = [1] }", "expected empty array"},
      {"{ controller = 1 }", "expected table, found integer"},
      {"{ controller = 1.5 }", "expected table, found float"},
      {R"({ controller = "x" })", "expected table, found string"},
      {"{ controller = false }", "expected table, found boolean"},
      {"{ controller = 1979-05-27 }", "expected table, found datetime"},
  };
  for (const auto& [value, expected] : cases) {
    const auto result = toml_read::named_choice(TomlValue(value), kRoleNames);
    ASSERT_FALSE(result) << value;
    EXPECT_EQ(result.error().message, expected) << value;
  }
  EXPECT_EQ(toml_read::named_choice(TomlValue(R"("Windows")"), kPlatformNames).error().message,
            "unknown variant `Windows`, expected one of `windows`, `macos`, `mock`");
}

TEST(TomlNamedChoice, SplitLeavesTheDataPayloadToTheCaller) {
  const TomlValue value("{ Unknown = 65 }");
  const auto parts = toml_read::split_choice(value);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->name, "Unknown");
  ASSERT_NE(parts->payload, nullptr);
  EXPECT_EQ(*toml_read::u32(*parts->payload), 65u);
  EXPECT_EQ(toml_read::split_choice(TomlValue(R"("F5")"))->payload, nullptr);
}

}  // namespace
}  // namespace brindlepot::core
