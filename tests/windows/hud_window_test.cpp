#include "windows/hud_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/base/log.h"
#include "overlay_test_support.h"
#include "platform/overlays/level_hud.h"
#include "support/eventually.h"
#include "support/fake_clock.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
using test::WindowRect;
using test::WindowThreadProbe;

constexpr const char* kChildVariable = "VELNOR_HUD_DPI_CHILD";

platform::OverlayFrame blank_frame(std::uint32_t width, std::uint32_t height) {
  platform::OverlayFrame frame;
  frame.x = 5;  // ignored: the HUD places its frames
  frame.y = 5;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(std::size_t{width} * height * 4, 200);
  return frame;
}

class HudWindowTest : public ::testing::Test {
 protected:
  void start(bool refuse_windows = false) {
    probe = std::make_unique<WindowThreadProbe>(false, refuse_windows);
    auto started = spawn_hud_window("velnor-dictation-hud", probe->spawner(), clock);
    ASSERT_TRUE(started) << started.error().message();
    sender = std::move(*started);
  }

  void TearDown() override {
    if (!probe) return;
    sender.reset();
    // The window thread reads the fake clock, whether or not its window was made: it must be gone
    // before the clock is (and before the process ends).
    EXPECT_TRUE(brindlepot::test::eventually([&] { return probe->ended(); }, 10s));
  }

  bool visible() const { return IsWindowVisible(probe->window()) != FALSE; }

  brindlepot::test::FakeClock clock;
  std::unique_ptr<WindowThreadProbe> probe;
  std::shared_ptr<platform::HudSender> sender;
};

// The bottom margin at this process's system DPI: 48 logical pixels.
LONG margin_at_system_dpi() {
  const std::uint32_t dpi = system_dpi();
  return dpi == 0 ? 48 : static_cast<LONG>(dpi * 48 / 96);
}

// Where the HUD must stand on the screen the test runs on, given the system DPI's margin.
WindowRect expected_rect(std::uint32_t width, std::uint32_t height, LONG margin = margin_at_system_dpi()) {
  const platform::ScreenRect area = primary_work_area().value_or(platform::kDefaultWorkArea);
  return {area.left + (area.right - area.left - static_cast<LONG>(width)) / 2,
          area.bottom - static_cast<LONG>(height) - margin, static_cast<LONG>(width), static_cast<LONG>(height)};
}

TEST_F(HudWindowTest, ShowsCentredAboveTheBottomOfTheWorkAreaAt96Dpi) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "runs in the parent only";
  // A test that changes the system DPI may start this process at another DPI.
  if (system_dpi() != 96) GTEST_SKIP() << "the system DPI is " << system_dpi() << ", not 96";
  const auto area = primary_work_area();
  ASSERT_TRUE(area);
  start();
  platform::send_hud_command(*sender, platform::HudShow{blank_frame(320, 58), std::nullopt});
  ASSERT_TRUE(brindlepot::test::eventually([&] { return test::window_rect(probe->window()) == expected_rect(320, 58); }));
  if (*area == platform::kDefaultWorkArea) {
    EXPECT_EQ(test::window_rect(probe->window()), (WindowRect{800, 974, 320, 58}));
  }
  EXPECT_TRUE(visible());
  EXPECT_EQ(WindowsDictationHud(sender).scale_factor(), 1.0F);
}

// Run by the next test in a child process started at 144 DPI: the system DPI is read once per
// process.
TEST_F(HudWindowTest, DpiChildPlacesWithTheScaledMargin) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs in the 144 DPI child only";
  ASSERT_EQ(system_dpi(), 144U);
  start();
  WindowsDictationHud hud(sender);
  EXPECT_EQ(hud.scale_factor(), 1.5F);
  const platform::OverlayFrame frame = platform::render_level_hud(60, hud.scale_factor());
  hud.show_frame(frame);
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return test::window_rect(probe->window()) == expected_rect(frame.width, frame.height, 72); }));
}

// Sets the system DPI through the LogPixels value, runs the child and puts the value back.
class LogPixels {
 public:
  explicit LogPixels(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                    nullptr);
    DWORD size = sizeof previous_;
    had_previous_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_),
                                     &size) == ERROR_SUCCESS;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~LogPixels() {
    if (had_previous_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_), sizeof previous_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }
  LogPixels(const LogPixels&) = delete;
  LogPixels& operator=(const LogPixels&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD previous_ = 0;
  bool had_previous_ = false;
};

TEST(HudWindowDpi, At144DpiTheMarginIs72) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "runs in the parent only";
  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0U);
  std::wstring command = L"\"" + std::wstring(program) +
                         L"\" --gtest_filter=HudWindowTest.DpiChildPlacesWithTheScaledMargin --gtest_also_run_disabled_tests";
  DWORD exit_code = 1;
  {
    const LogPixels at_144(144);
    ASSERT_TRUE(SetEnvironmentVariableW(L"VELNOR_HUD_DPI_CHILD", L"1"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"VELNOR_HUD_DPI_CHILD", nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(process.hProcess, 60'000);
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  EXPECT_EQ(exit_code, 0U) << "the child's placement at 144 DPI failed (its output is above)";
}

TEST_F(HudWindowTest, ASecondShowRestartsTheDisplayTime) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "runs in the parent only";
  start();
  platform::send_hud_command(*sender, platform::HudShow{blank_frame(320, 58), 1500ms});
  ASSERT_TRUE(brindlepot::test::eventually([&] { return test::window_rect(probe->window()) == expected_rect(320, 58); }));
  ASSERT_TRUE(visible());
  clock.advance(1s);
  // A frame of another size shows when the second Show has been painted, at the clock's 1 s.
  platform::send_hud_command(*sender, platform::HudShow{blank_frame(260, 52), 1500ms});
  ASSERT_TRUE(brindlepot::test::eventually([&] { return test::window_rect(probe->window()) == expected_rect(260, 52); }));
  clock.advance(1400ms);  // 2.4 s: the first display time is long over, the second's is not
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(visible());
  clock.advance(100ms);  // 2.5 s: 1.5 s after the second paint
  EXPECT_TRUE(brindlepot::test::eventually([&] { return !visible(); }));
}

TEST_F(HudWindowTest, HideClearsTheDisplayTimeAndAShowWithoutOneStaysUntilHidden) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "runs in the parent only";
  start();
  platform::send_hud_command(*sender, platform::HudShow{blank_frame(100, 20), 1500ms});
  platform::send_hud_command(*sender, platform::HudShow{blank_frame(120, 20), std::nullopt});
  ASSERT_TRUE(brindlepot::test::eventually([&] { return test::window_rect(probe->window()) == expected_rect(120, 20); }));
  clock.advance(10s);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(visible());
  platform::send_hud_command(*sender, platform::HudHide{});
  EXPECT_TRUE(brindlepot::test::eventually([&] { return !visible(); }));
}

TEST_F(HudWindowTest, FailedCreationWarnsOnceAndSendersNeverNotice) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "runs in the parent only";
  core::log::ScopedCapture capture(core::log::Level::Debug);
  start(true);
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return capture.sink().contains("a status indicator window could not be created"); }));
  WindowsDictationHud hud(sender);
  for (int i = 0; i < 100; ++i) {
    hud.show_frame(blank_frame(10, 10));
    hud.hide();
  }
  EXPECT_EQ(capture.sink().count("a status indicator window could not be created"), 1U);
  EXPECT_EQ(probe->window(), nullptr);
}

TEST(HudWindowSpawn, RefusedThreadStartIsTheError) {
  const auto refused = std::make_error_code(std::errc::resource_unavailable_try_again);
  std::string asked;
  const core::ThreadSpawner refuse = [&](std::string name, std::move_only_function<void()>)
      -> std::expected<core::NamedThread, std::error_code> {
    asked = name;
    return std::unexpected(refused);
  };
  const auto sender = spawn_hud_window("velnor-level-hud", refuse);
  EXPECT_EQ(asked, "velnor-level-hud");
  ASSERT_FALSE(sender);
  EXPECT_EQ(sender.error(), refused);
}

}  // namespace
}  // namespace brindlepot::windows
