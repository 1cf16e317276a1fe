#include "core/base/hex.h"

#include <gtest/gtest.h>

namespace brindlepot::core {
namespace {

TEST(Hex, EncodesLowerCaseAndDecodesEitherCase) {
  const std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(to_hex(bytes), "000fa5ff");
  EXPECT_EQ(decode_hex("000fa5ff").value(), bytes);
  EXPECT_EQ(decode_hex("000FA5FF").value(), bytes);
  EXPECT_TRUE(decode_hex("").value().empty());
}

TEST(Hex, NamesTheFault) {
  struct Case {
    std::string_view text;
    std::string message;
    std::string message_without_character;
  };
  const Case cases[] = {
      {"abc", "Odd number of digits", "Odd number of digits"},
      {"0g1", "Odd number of digits", "Odd number of digits"},  // length is judged first
      {"zz", "Invalid character 'z' at position 0", "Invalid character at position 0"},
      {"00a!", "Invalid character '!' at position 3", "Invalid character at position 3"},
      {"0'", "Invalid character '\\'' at position 1", "Invalid character at position 1"},
      {"\x01" "0", "Invalid character '\\u{1}' at position 0", "Invalid character at position 0"},
  };
  for (const Case& c : cases) {
    const auto decoded = decode_hex(c.text);
    ASSERT_FALSE(decoded.has_value()) << c.text;
    EXPECT_EQ(decoded.error().message(), c.message) << c.text;
    EXPECT_EQ(decoded.error().message_without_character(), c.message_without_character) << c.text;
  }
}

}  // namespace
}  // namespace brindlepot::core
