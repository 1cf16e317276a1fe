#include "windows/clipboard_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace brindlepot::windows {
namespace {

// Wine bridges the clipboard to X asynchronously: just after a write the text can be briefly
// unavailable to a reader. Windows has no such window; waiting here keeps the test about our code.
std::optional<std::string> read_text_settled() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    auto read = read_clipboard_text();
    if (read.has_value() && read->has_value()) return **read;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

TEST(ClipboardText, RoundTripsUnicodeText) {
  const std::string text = "Velnor \xE2\x80\x94 gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x96\xB1\nline two";
  ASSERT_TRUE(write_clipboard_text(text));
  EXPECT_EQ(read_text_settled(), text);
}

TEST(ClipboardText, EmptyTextIsStillText) {
  ASSERT_TRUE(write_clipboard_text(""));
  EXPECT_EQ(read_text_settled(), "");
}

}  // namespace
}  // namespace brindlepot::windows
