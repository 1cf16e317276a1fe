#include "windows/clipboard_text.h"

#include <gtest/gtest.h>

namespace brindlepot::windows {
namespace {

TEST(ClipboardText, RoundTripsUnicodeText) {
  const std::string text = "Velnor \xE2\x80\x94 gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x96\xB1\nline two";
  ASSERT_TRUE(write_clipboard_text(text));
  auto read = read_clipboard_text();
  ASSERT_TRUE(read.has_value()) << read.error().message();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, text);
}

TEST(ClipboardText, EmptyTextIsStillText) {
  ASSERT_TRUE(write_clipboard_text(""));
  auto read = read_clipboard_text();
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, "");
}

}  // namespace
}  // namespace brindlepot::windows
