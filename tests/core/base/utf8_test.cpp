#include "core/base/utf8.h"

#include <gtest/gtest.h>

namespace brindlepot::core {
namespace {

TEST(Utf8Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\u3000\u00a0x y\u2029\u0085", "x y"},
      {"  a\n b  ", "a\n b"},
      {"\xff ", "\xff"},  // ill-formed bytes are kept
      {"\u200b", "\u200b"},  // zero-width space is not white space
  };
  for (const Case& c : cases) EXPECT_EQ(trim_unicode_white_space(c.text), c.trimmed) << c.text;
}

TEST(Utf8Prefix, CountsCharactersNotBytes) {
  EXPECT_EQ(utf8_prefix("héllo", 2), "hé");
  EXPECT_EQ(utf8_prefix("😀😀😀", 2), "😀😀");
  EXPECT_EQ(utf8_prefix("ab", 5), "ab");
  EXPECT_EQ(utf8_prefix("a\xff\xfe" "b", 3), "a\xff\xfe");
  EXPECT_EQ(utf8_prefix("abc", 0), "");
}

}  // namespace
}  // namespace brindlepot::core
