#include "windows/clipboard_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/eventually.h"

namespace brindlepot::windows {
namespace {

using platform::ClipboardFailure;
using platform::PlatformError;

// Wine bridges the clipboard to X asynchronously: just after a write a reader can briefly see no
// text, or the text an earlier test process left there, and the bridge may hold the clipboard
// open for a moment. Windows has no such window; waiting for the expected text (and reporting
// the last read if it never comes) keeps the test about our code.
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

bool write_settled(const std::string& text) {
  return test::eventually([&] { return write_clipboard_text(text).has_value(); });
}

// Replaces the clipboard's content with what `fill` puts there (nothing: an empty clipboard).
template <class Fill>
bool replace_clipboard(Fill fill) {
  return test::eventually([&] {
    if (!OpenClipboard(nullptr)) return false;
    const bool done = EmptyClipboard() && fill();
    CloseClipboard();
    return done;
  });
}

// Until Wine's bridge has caught up, a read can still show an earlier text.
bool reads_no_text(WindowsClipboard& clipboard) {
  return test::eventually([&] {
    auto read = clipboard.read_text();
    return read.has_value() && !read->has_value();
  });
}

TEST(ClipboardText, RoundTripsUnicodeText) {
  const std::string text = "Velnor \xE2\x80\x94 gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x96\xB1\nline two";
  ASSERT_TRUE(write_settled(text));
  EXPECT_EQ(read_text_settled(text), text);
}

TEST(ClipboardText, EmptyTextIsStillText) {
  ASSERT_TRUE(write_settled(""));
  EXPECT_EQ(read_text_settled(""), "");
}

TEST(WindowsClipboard, AnEmptyClipboardOrAnImageAloneGivesNoText) {
  WindowsClipboard clipboard;
  ASSERT_TRUE(write_settled("to be replaced"));
  ASSERT_TRUE(replace_clipboard([] { return true; }));
  EXPECT_TRUE(reads_no_text(clipboard));

  ASSERT_TRUE(write_settled("to be replaced"));
  ASSERT_TRUE(replace_clipboard([] {
    HDC screen = GetDC(nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    return SetClipboardData(CF_BITMAP, image) != nullptr;  // the clipboard owns it now
  }));
  EXPECT_TRUE(reads_no_text(clipboard));
}

// Another program holding the clipboard open: both calls fail at once, nothing is retried. The
// holder opens it for a window of its own, as a program does (Wine lets a second opener without a
// window of the same process in).
TEST(WindowsClipboard, AClipboardHeldOpenElsewhereFailsBothCalls) {
  std::promise<void> opened;
  std::promise<void> release;
  std::jthread holder([&] {
    HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    while (!OpenClipboard(window)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
    DestroyWindow(window);
  });
  opened.get_future().wait();
  WindowsClipboard clipboard;
  const auto read = clipboard.read_text();
  const auto written = clipboard.write_text("refused");
  release.set_value();
  const PlatformError occupied = PlatformError::clipboard(ClipboardFailure{ClipboardFailure::Kind::Occupied, {}}.text());
  EXPECT_EQ(occupied.message(),
            "clipboard error: The native clipboard is not accessible due to being held by another party.");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), occupied);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), occupied);
}

}  // namespace
}  // namespace brindlepot::windows
