#include "core/base/utf8.h"

#include <gtest/gtest.h>

namespace brindlepot::core {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {" \t\r\nab cd\n", "ab cd"},
      {"\u00a0\u3000ab\u2029\u0085", "ab"},
      {"ab\u200b", "ab\u200b"},  // zero width space is not white space
      {"\ufffdab\ufffd", "\ufffdab\ufffd"},
      {"\xe3\x80", "\xe3\x80"},  // a cut sequence stays
      {" \n ", ""},
      {"  a\n b  ", "a\n b"},
      {"\xff ", "\xff"},  // ill-formed bytes are kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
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
