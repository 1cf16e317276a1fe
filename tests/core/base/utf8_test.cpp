#include "core/base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

TEST(CutUtf8Bytes, EndsOnTheLastWholeCharacterWithinTheLimit) {
  const struct {
    const char* name;
    std::string_view text;
    std::size_t limit;
    std::string_view expected;
  } cases[] = {
      {"ASCII longer than the limit", "abcdef", 4, "abcd"},
      {"ASCII exactly at the limit", "abcd", 4, "abcd"},
      {"shorter than the limit", "ab", 4, "ab"},
      {"2-byte character straddling the limit", "ab\xC3\xA9", 3, "ab"},
      {"2-byte character ending at the limit", "ab\xC3\xA9z", 4, "ab\xC3\xA9"},
      {"3-byte character straddling the limit", "a\xE2\x80\x94", 3, "a"},
      {"3-byte character one byte in", "a\xE2\x80\x94", 2, "a"},
      {"4-byte character straddling the limit", "a\xF0\x9F\x8E\xA4", 4, "a"},
      {"4-byte character ending at the limit", "a\xF0\x9F\x8E\xA4" "b", 5, "a\xF0\x9F\x8E\xA4"},
      {"limit 0", "abc", 0, ""},
      {"limit 0 with a multi-byte start", "\xC3\xA9", 0, ""},
      {"empty text", "", 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cut_utf8_bytes(c.text, c.limit), c.expected) << c.name;
  }
}

TEST(CutUtf8Bytes, ManyMultiByteCharactersStayValidAndWithinTheLimit) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\xE2\x80\x94";  // 600 bytes
  const auto cut = cut_utf8_bytes(text, 300);
  EXPECT_EQ(cut.size(), 300U);
  EXPECT_TRUE(is_valid_utf8(cut));
  EXPECT_EQ(cut_utf8_bytes(text, 299).size(), 297U);
}

TEST(FirstUtf8Chars, CountsCharactersNotBytesAndAddsNothing) {
  EXPECT_EQ(first_utf8_chars("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(first_utf8_chars("abc", 5), "abc");
  EXPECT_EQ(first_utf8_chars("abc", 0), "");
  EXPECT_EQ(first_utf8_chars("\U0001F600\U0001F600\U0001F600", 2), "\U0001F600\U0001F600");
  EXPECT_EQ(first_utf8_chars("a\xff\xfe" "b", 3), "a\xff\xfe") << "an ill-formed byte counts as one character";
  EXPECT_EQ(cut_utf8_chars("abc", 2), "ab\u2026") << "the quoting cut still marks what it dropped";
}

}  // namespace
}  // namespace brindlepot::core
