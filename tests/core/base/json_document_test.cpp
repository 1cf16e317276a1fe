#include "core/base/json_document.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::core {
namespace {

JsonDocument parse_ok(std::string_view json) {
  auto document = JsonParser::parse_document(json);
  EXPECT_TRUE(document.has_value()) << json << ": " << (document ? "" : document.error().message());
  return document ? std::move(*document) : JsonDocument{};
}

TEST(JsonDocument, IntegersKeepTheirExactKind) {
  struct Case {
    std::string_view json;
    JsonKind kind;
  };
  const std::vector<Case> cases = {
      {"0", JsonKind::Unsigned},
      {"18446744073709551615", JsonKind::Unsigned},
      {"18446744073709551616", JsonKind::Float},
      {"-1", JsonKind::Negative},
      {"-9223372036854775808", JsonKind::Negative},
      {"-9223372036854775809", JsonKind::Float},
      {"-0", JsonKind::Float},
      {"5.0", JsonKind::Float},
      {"5e0", JsonKind::Float},
      {"1E2", JsonKind::Float},
  };
  for (const auto& c : cases) {
    const JsonDocument document = parse_ok(c.json);
    EXPECT_EQ(document.root().kind(), c.kind) << c.json;
  }
  EXPECT_EQ(parse_ok("18446744073709551615").root().unsigned_value(), 18446744073709551615u);
  EXPECT_EQ(parse_ok("-9223372036854775808").root().negative_value(), INT64_MIN);
  EXPECT_TRUE(std::signbit(parse_ok("-0").root().float_value()));
}

TEST(JsonDocument, FloatsAreAlwaysFinite) {
  EXPECT_EQ(parse_ok("1e-400").root().float_value(), 0.0);
  EXPECT_TRUE(std::signbit(parse_ok("-1e-400").root().float_value()));
  EXPECT_EQ(parse_ok("4.9406564584124654e-324").root().float_value(), 5e-324);
  EXPECT_EQ(parse_ok("0.000000000000000000000000000001e330").root().float_value(), 1e300);
  const std::vector<std::string> too_large = {"1e400", "-1e309", "1" + std::string(400, '0'), "0.1e999999999999"};
  for (const std::string& json : too_large) {
    auto document = JsonParser::parse_document(json);
    ASSERT_FALSE(document.has_value()) << json;
    EXPECT_EQ(document.error().text(), "number out of range") << json;
  }
}

TEST(JsonDocument, ObjectsKeepRepeatedKeysInOrder) {
  const JsonDocument document = parse_ok(R"({"a":1,"b":[true,null,"x"],"a":{}})");
  const JsonRef root = document.root();
  ASSERT_EQ(root.size(), 3u);
  std::vector<std::string> keys;
  for (const auto& member : root.members()) keys.emplace_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));

  auto member = root.members().begin();
  ++member;
  const JsonRef list = (*member).value;
  ASSERT_EQ(list.size(), 3u);
  std::vector<JsonKind> kinds;
  for (const JsonRef element : list.elements()) kinds.push_back(element.kind());
  EXPECT_EQ(kinds, (std::vector<JsonKind>{JsonKind::Boolean, JsonKind::Null, JsonKind::String}));
  ++member;
  EXPECT_EQ((*member).value.kind(), JsonKind::Object);
  EXPECT_EQ((*member).value.size(), 0u);
}

TEST(JsonDocument, OneValueThenOnlyBlanks) {
  EXPECT_EQ(parse_ok(" \t\r\n[] \t\r\n").root().kind(), JsonKind::Array);
  auto trailing = JsonParser::parse_document("[] []");
  ASSERT_FALSE(trailing.has_value());
  EXPECT_EQ(trailing.error().message(), "trailing characters at line 1 column 4");
}

// The state files read one level deeper than the wire and judge ill-formed UTF-8 themselves.
TEST(JsonParser, OptionsSetTheDepthAndLeaveIllFormedTextToTheCaller) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    std::string json;
    JsonReadOptions options;
    std::string failure;  // empty: read
  };
  const Case cases[] = {
      {nested(127), {}, ""},
      {nested(128), {}, "recursion limit exceeded at line 1 column 128"},
      {nested(128), {.max_depth = 128}, ""},
      {nested(129), {.max_depth = 128}, "recursion limit exceeded at line 1 column 129"},
      {"\"a\xff\"", {}, "invalid unicode code point at line 1 column 3"},
      {"\"a\xff\"", {.refuse_ill_formed_utf8 = false}, ""},
      {"\"\\ud800\"", {.refuse_ill_formed_utf8 = false}, "lone leading surrogate in hex escape at line 1 column 7"},
  };
  for (const Case& c : cases) {
    JsonParser parser(c.json, c.options);
    auto read = parser.parse_value();
    if (read) read = parser.finish();
    if (c.failure.empty()) {
      EXPECT_TRUE(read.has_value()) << c.json << ": " << (read ? "" : read.error().message());
    } else {
      ASSERT_FALSE(read.has_value()) << c.json;
      EXPECT_EQ(read.error().message(), c.failure) << c.json;
    }
  }
  JsonParser raw("\"a\xff\"", {.refuse_ill_formed_utf8 = false});
  ASSERT_TRUE(raw.parse_value().has_value());
  EXPECT_EQ(raw.node(0).text(), "a\xff");
}

}  // namespace
}  // namespace brindlepot::core
