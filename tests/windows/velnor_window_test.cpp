// The real program's main window under Wine: GLFW and OpenGL 3 through Wine's opengl32. It runs
// in the lane's one Wine prefix, where its single-copy guard sees every copy, so it shares the
// Windows tests' lock with the single-copy tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/paths/legal_acceptance.h"
#include "core/base/app_version.h"
#include "core/base/clock.h"
#include "platform/image/png_image.h"
#include "platform/instance_guard.h"
#include "program_launch.h"
#include "support/eventually.h"
#include "support/page_marks.h"
#include "support/temp_dir.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The visible top-level window of `process_id` titled `title`.
HWND window_titled(DWORD process_id, const std::wstring& title) {
  return window_of(process_id, [&](HWND window) { return IsWindowVisible(window) && window_text(window) == title; });
}

class VelnorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", config().wstring().c_str());
  }
  void TearDown() override {
    if (velnor.handle.value != nullptr && !velnor.ended_within(0ms)) {
      TerminateProcess(velnor.handle.value, 1);
      velnor.ended_within(10s);
    }
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", nullptr);
  }

  fs::path config() const { return folder.path() / "config"; }

  // `velnor.exe --screenshot` in the test's configuration folder, decoded.
  platform::RgbaImage screenshot() {
    const fs::path shot = folder.path() / "shot.png";
    velnor = launch(host_path(VELNOR_EXE), L"--screenshot \"" + shot.wstring() + L"\" --frames 4");
    EXPECT_TRUE(velnor.ended_within(120s));
    EXPECT_EQ(velnor.exit_code(), 0u);
    const std::string bytes = read_file(shot);
    auto image = platform::decode_png_rgba(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!image) {
      ADD_FAILURE() << image.error().message();
      return {};
    }
    EXPECT_EQ(image->width, 820u);
    EXPECT_EQ(image->height, 720u);
    return std::move(*image);
  }

  test::TempDir folder;
  Process velnor;
};

// The marks the native lane checks on the same pages (support/page_marks.h).
void expect_page_pixels(const platform::RgbaImage& image, const std::string& page) {
  SCOPED_TRACE(page);
  const auto results = test::check_page_marks(image, page);
  ASSERT_FALSE(results.empty());
  for (const auto& result : results) EXPECT_TRUE(result.met()) << result.text();
}

// The window handles every message sent to it between two frames, so once a second message sent
// after the close request has come back, the frame that saw the request has run. It waits the
// whole time out: a window busy drawing on a loaded machine is not given up as hung.
bool frame_ran_after(HWND window) {
  DWORD_PTR reply = 0;
  for (int i = 0; i < 2; ++i) {
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &reply) == 0) return false;
  }
  return true;
}

TEST_F(VelnorWindowTest, OpensUnderItsTitleAndAClosedWindowStaysWhileTheTrayIconIsShown) {
  velnor = launch(host_path(VELNOR_EXE), L"");
  const std::wstring title = to_wide("Velnor " + std::string(core::kAppVersion));
  HWND window = nullptr;
  ASSERT_TRUE(test::eventually([&] { return (window = window_titled(velnor.id, title)) != nullptr; }, 60s));
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right - client.left, 820);
  EXPECT_EQ(client.bottom - client.top, 720);
  // The tray starts with the application state, once the window exists.
  HWND tray = nullptr;
  ASSERT_TRUE(test::eventually([&] { return (tray = tray_window_of(velnor.id)) != nullptr; }, 60s));

  // The close request the title bar's button sends: the tray keeps the program, and since the
  // tray was never explained the window stays, showing the explanation.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(frame_ran_after(window));
  EXPECT_FALSE(velnor.ended_within(0ms));
  EXPECT_EQ(window_titled(velnor.id, title), window);

  // Ended as the tray's Quit ends it.
  PostMessageW(tray, platform::kQuitRequestMessage, 0, 0);
  ASSERT_TRUE(velnor.ended_within(60s));
  EXPECT_EQ(velnor.exit_code(), 0u);
}

TEST_F(VelnorWindowTest, TheAgreementPageOfAFreshFolderWaitsForTheTickAndWritesNoSettings) {
  const platform::RgbaImage image = screenshot();
  ASSERT_FALSE(image.pixels.empty());
  expect_page_pixels(image, "agreement");
  EXPECT_FALSE(fs::exists(config() / "brindlepot.toml"));
  EXPECT_FALSE(fs::exists(config() / "legal-acceptance.json"));
}

TEST_F(VelnorWindowTest, TheWizardOpensOnItsFirstStepOnceTheAgreementIsAccepted) {
  ASSERT_TRUE(app::LegalAcceptance::record_now_in(config(), core::system_clock()));
  const platform::RgbaImage image = screenshot();
  ASSERT_FALSE(image.pixels.empty());
  expect_page_pixels(image, "wizard-0");
  // The wizard writes the first settings only when its first step is left.
  EXPECT_FALSE(fs::exists(config() / "brindlepot.toml"));
}

}  // namespace
}  // namespace brindlepot::windows
