#include "windows/clipboard_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace brindlepot::windows {
namespace {

// Wine bridges the clipboard to X asynchronously: just after a write a reader can briefly see no
// text, or the text an earlier test process left there. Windows has no such window; waiting for
// the expected text (and reporting the last read if it never comes) keeps the test about our code.
std::optional<std::string> read_text_settled(const std::string& expected) {
  std::optional<std::string> last;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto read = read_clipboard_text();
    if (read.has_value() && read->has_value()) {
      last = **read;
      if (*last == expected) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return last;
}

TEST(ClipboardText, RoundTripsUnicodeText) {
  const std::string text = "Velnor \xE2\x80\x94 gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x96\xB1\nline two";
  ASSERT_TRUE(write_clipboard_text(text));
  EXPECT_EQ(read_text_settled(text), text);
}

TEST(ClipboardText, EmptyTextIsStillText) {
  ASSERT_TRUE(write_clipboard_text(""));
  EXPECT_EQ(read_text_settled(""), "");
}

}  // namespace
}  // namespace brindlepot::windows
