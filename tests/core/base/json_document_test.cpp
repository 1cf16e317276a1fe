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

}  // namespace
}  // namespace brindlepot::core
