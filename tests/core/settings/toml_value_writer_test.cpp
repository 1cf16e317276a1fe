#include "core/settings/toml_value_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/settings/toml_value_reader.h"
#include "support/toml_doc.h"

namespace brindlepot::core {
namespace {

using test::TomlValue;

TEST(TomlWriter, Floats) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::pair<double, std::string> cases[] = {
      {12.0, "12.0"},
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1920.0, "1920.0"},
      {1e16, "10000000000000000.0"},
      {1.5e-7, "0.00000015"},
      {1e99, "1" + std::string(99, '0') + ".0"},  // the longest plain form
      {1e100, "1e100"},
      {5e-324, "5e-324"},
      {-1.5e-200, "-1.5e-200"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const auto& [value, written] : cases) EXPECT_EQ(toml_write::f64(value), written) << value;
}

TEST(TomlWriter, FloatsReadBackToTheSameBits) {
  for (const double value :
       {0.1, 1.0 / 3.0, -0.0, -1e99, 1.2345678901234567e-90, 1e300, 5e-324, std::numeric_limits<double>::max(),
        123456.789e3, std::numeric_limits<double>::infinity()}) {
    const auto back = toml_read::f64(TomlValue(toml_write::f64(value)));
    ASSERT_TRUE(back) << value;
    EXPECT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << toml_write::f64(value);
  }
  EXPECT_TRUE(std::isnan(*toml_read::f64(TomlValue(toml_write::f64(std::nan(""))))));
}

TEST(TomlWriter, IntegersDurationsFlagsChoices) {
  EXPECT_EQ(toml_write::unsigned_integer(18446744073709551615u), "18446744073709551615");
  EXPECT_EQ(toml_write::duration_ms(std::chrono::nanoseconds(1'999'999'999)), "1999") << "remainder dropped";
  EXPECT_EQ(toml_write::duration_ms(std::chrono::milliseconds(30000)), "30000");
  EXPECT_EQ(toml_write::duration_ms(std::chrono::seconds(4)), "4000");
  EXPECT_EQ(toml_write::duration_ms(std::chrono::milliseconds(-5)), "0");
  EXPECT_EQ(toml_write::flag(true), "true");
  EXPECT_EQ(toml_write::choice("windows-left"), "\"windows-left\"");
  EXPECT_EQ(toml_write::ip_address(*IpAddress::parse("FE80::0:1")), "\"fe80::1\"");
}

TEST(TomlWriter, StringsTakeTheFirstFittingForm) {
  const std::pair<const char*, const char*> cases[] = {
      // 1: plain double quotes, tabs escaped
      {"Ada's Mac", "\"Ada's Mac\""},
      {"a\tb", "\"a\\tb\""},
      {"", "\"\""},
      {"Grüße 🎉", "\"Grüße 🎉\""},
      // 2: literal
      {R"(C:\logs\app.log)", R"('C:\logs\app.log')"},
      {R"(say "hi")", R"('say "hi"')"},
      {"a\t\\", "'a\t\\'"},
      // 3: multi-line basic
      {"line one\nline two", "\"\"\"\nline one\nline two\"\"\""},
      {"it's \"x\"", "\"\"\"it's \"x\"\"\"\""},
      {"it's\t\"\"", "\"\"\"it's\\t\"\"\"\"\""},
      {"\"'", "\"\"\"\"'\"\"\""},
      // 4: multi-line literal
      {"it's \\ \"\"\"", "'''it's \\ \"\"\"'''"},
      {"\\\n'", "'''\n\\\n''''"},
      // 5: escaped
      {"bell\x07", "\"bell\\u0007\""},
      {"\x7f", "\"\\u007F\""},
      {"\b\f\r\t\\\"", R"("\b\f\r\t\\\"")"},
      {"\r\n\"\"\"\"", "\"\"\"\n\\r\n\"\"\\\"\"\"\"\""},
      {"'''\"\"\"\\", R"("'''\"\"\"\\")"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(toml_write::string(text), written) << text;
}

TEST(TomlWriter, StringsReadBackUnchanged) {
  const char* texts[] = {
      "plain",
      "a\tb",
      "C:\\logs\\app.log",
      "say \"hi\"",
      "it's \"x\"",
      "it's\"",
      "it's\"\"",
      "\"it's",
      "\"\"it's",
      "'\"",
      "x\n",
      "\nx",
      "\n\n",
      "\\\n'",
      "'\\\n''",
      "it's \\ \"\"\"",
      "\\'''",
      "\r",
      "a\r\nb",
      "\"\"\"\"\"\n\x01",
      "\x01\"\"\"\"",
      "\"\n\"\"\"\"",
      "é\t\x1f\x7f日本",
      "''''\n\\",
      "\"\"\"\n'''",
      "\n\"\"\"\"\"\"\n",
  };
  for (const char* text : texts) {
    const std::string written = toml_write::string(text);
    const auto back = toml_read::text(TomlValue(written));
    ASSERT_TRUE(back) << written;
    EXPECT_EQ(*back, text) << written;
  }
}

TEST(TomlWriter, NonUtf8TextStillGivesAReadableString) {
  const std::string written = toml_write::string("name\xff\xc3");
  EXPECT_EQ(written, "\"name\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_TRUE(toml_read::text(TomlValue(written)));
}

TEST(TomlWriter, PathsAreStringsUnlessNotUnicode) {
  EXPECT_EQ(toml_write::path(toml_read::path_from_utf8(R"(C:\Users\Ada\app.log)")), R"('C:\Users\Ada\app.log')");
  const auto written = toml_write::path(toml_read::path_from_utf8("logs/Grüße.log"));
  ASSERT_TRUE(written);
  EXPECT_EQ(*toml_read::path(TomlValue(*written)), toml_read::path_from_utf8("logs/Grüße.log"));
#ifdef _WIN32
  const std::filesystem::path broken(std::wstring(L"log\xD800.txt"));
#else
  const std::filesystem::path broken(std::string("log\xff.txt"));
#endif
  const auto refused = toml_write::path(broken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace brindlepot::core
