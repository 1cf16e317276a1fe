// The real program's main window under Wine: GLFW and OpenGL 3 through Wine's opengl32. It runs
// in the lane's one Wine prefix, where its single-copy guard sees every copy, so it shares the
// Windows tests' lock with the single-copy tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/app_version.h"
#include "platform/image/png_image.h"
#include "program_launch.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The visible top-level window of `process_id` titled `title`.
HWND window_titled(DWORD process_id, const std::wstring& title) {
  struct Search {
    DWORD process_id;
    const std::wstring& title;
    HWND found = nullptr;
  } search{process_id, title};
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        auto* s = reinterpret_cast<Search*>(out);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->process_id && s->title == text && IsWindowVisible(window)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class VelnorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", (folder.path() / "config").wstring().c_str());
  }
  void TearDown() override {
    if (velnor.handle.value != nullptr && !velnor.ended_within(0ms)) {
      TerminateProcess(velnor.handle.value, 1);
      velnor.ended_within(10s);
    }
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", nullptr);
  }

  test::TempDir folder;
  Process velnor;
};

TEST_F(VelnorWindowTest, OpensUnderItsTitleAndEndsOnACloseRequest) {
  velnor = launch(host_path(VELNOR_EXE), L"");
  const std::wstring title = to_wide("Velnor " + std::string(core::kAppVersion));
  HWND window = nullptr;
  ASSERT_TRUE(test::eventually([&] { return (window = window_titled(velnor.id, title)) != nullptr; }, 60s));
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right - client.left, 820);
  EXPECT_EQ(client.bottom - client.top, 720);

  // The close request the title bar's button sends.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(velnor.ended_within(60s));
  EXPECT_EQ(velnor.exit_code(), 0u);
}

TEST_F(VelnorWindowTest, TheScreenshotIsThePanelAtTheWindowsSize) {
  const fs::path shot = folder.path() / "shot.png";
  velnor = launch(host_path(VELNOR_EXE), L"--screenshot \"" + shot.wstring() + L"\" --frames 3");
  ASSERT_TRUE(velnor.ended_within(120s));
  EXPECT_EQ(velnor.exit_code(), 0u);
  const std::string bytes = read_file(shot);
  const auto image = platform::decode_png_rgba(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->width, 820u);
  EXPECT_EQ(image->height, 720u);
  EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 4),
            (std::vector<std::uint8_t>{8, 14, 25, 255}));
}

}  // namespace
}  // namespace brindlepot::windows
