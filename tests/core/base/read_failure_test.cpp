#include "core/base/read_failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/base/float_text.h"

namespace brindlepot::core {
namespace {

TEST(ReadFailureText, NameListsFollowTheOneTwoManyRule) {
  const std::vector<std::string_view> one{"text-plain"};
  const std::vector<std::string_view> two{"controller", "receiver"};
  const std::vector<std::string_view> three{"windows", "macos", "mock"};
  EXPECT_EQ(unknown_variant_text("text/plain", one), "unknown variant `text/plain`, expected `text-plain`");
  EXPECT_EQ(unknown_variant_text("Controller", two),
            "unknown variant `Controller`, expected `controller` or `receiver`");
  EXPECT_EQ(unknown_variant_text("Windows", three),
            "unknown variant `Windows`, expected one of `windows`, `macos`, `mock`");
  EXPECT_EQ(unknown_field_text("colour", three), "unknown field `colour`, expected one of `windows`, `macos`, `mock`");
  EXPECT_EQ(unknown_field_text("x", {}), "unknown field `x`, there are no fields");
}

TEST(ReadFailureText, FixedForms) {
  EXPECT_EQ(invalid_type_text(found::integer(std::int64_t{5}), "struct NetworkConfig"),
            "invalid type: integer `5`, expected struct NetworkConfig");
  EXPECT_EQ(invalid_value_text(found::integer(std::int64_t{-1}), "u16"), "invalid value: integer `-1`, expected u16");
  EXPECT_EQ(invalid_length_text(4, "struct NetworkConfig with 10 elements"),
            "invalid length 4, expected struct NetworkConfig with 10 elements");
  EXPECT_EQ(missing_field_text("device_name"), "missing field `device_name`");
  EXPECT_EQ(duplicate_field_text("t"), "duplicate field `t`");
}

TEST(ReadFailureText, FoundDescriptions) {
  EXPECT_EQ(found::boolean(true), "boolean `true`");
  EXPECT_EQ(found::integer(std::numeric_limits<std::uint64_t>::max()), "integer `18446744073709551615`");
  EXPECT_EQ(found::floating_point(2.5), "floating point `2.5`");
  EXPECT_EQ(found::floating_point(10.0), "floating point `10.0`");
  EXPECT_EQ(found::floating_point(-std::numeric_limits<double>::infinity()), "floating point `-inf`");
  EXPECT_EQ(found::floating_point(std::nan("")), "floating point `NaN`");
  EXPECT_EQ(found::string("say \"hi\"\\\n\t\x01"), R"(string "say \"hi\"\\\n\t\u{1}")");
  EXPECT_EQ(found::string("Grüße"), "string \"Grüße\"");
}

TEST(FloatText, ShortestDigitsWithoutExponent) {
  struct Case {
    double value;
    const char* plain;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {12.0, "12"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e16, "10000000000000000"},
      {123456789012345678.0, "123456789012345680"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest_plain_decimal(c.value), c.plain);
  const std::string huge = shortest_plain_decimal(1e300);
  EXPECT_EQ(huge, "1" + std::string(300, '0'));
  const std::string tiny = shortest_plain_decimal(5e-324);
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "5");
  EXPECT_EQ(float_display_text(1e16), "10000000000000000.0");
}

TEST(ReadFailure, PathGrowsOutwardAndShowsInKeyedText) {
  ReadFailure failure = ReadFailure{"invalid value: integer `-1`, expected u16", {}}.within("port").within("network");
  EXPECT_EQ(failure.dotted_path(), "network.port");
  EXPECT_EQ(failure.keyed_text(), "invalid value: integer `-1`, expected u16\nin `network.port`\n");
  EXPECT_EQ((ReadFailure{"missing field `role`", {}}.keyed_text()), "missing field `role`\n");
}

}  // namespace
}  // namespace brindlepot::core
