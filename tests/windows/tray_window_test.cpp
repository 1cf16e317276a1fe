/*
 * Runs the tray window on its own thread and checks it from outside through the Win32 calls the
 * shell or another copy of the program would make. The fixture starts a tray with a probe that
 * tracks its thread, then finds the window by class and title. Tests drive it with status changes
 * or messages and read back commands, the icon flag and the shell's answer. Much of this happens
 * on the tray thread, so shared state is atomic or locked and delayed results are polled. The last
 * tests call the starter directly to cover its failure paths.
 */
#include "windows/tray_window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "overlay_test_support.h"
#include "platform/instance_guard.h"
#include "support/eventually.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
using platform::TrayCommand;
using test::WindowThreadProbe;

// A uniform picture of 64 * 64 * 4 = 16384 bytes, four per pixel, so the buffer length matches the
// stated width and height.
platform::RgbaImage tile() {
  platform::RgbaImage image{.width = 64, .height = 64, .pixels = {}};
  image.pixels.assign(std::size_t{64} * 64 * 4, 0x80);
  return image;
}

// The search covers the whole desktop, not just this process, so these tests need no other tray
// with this class and title to be running.
HWND tray_window() {
  return FindWindowW(L"VelnorTray037", L"Velnor tray");
}

// Whether the shell has an icon (window, 1): a modify succeeds only for an icon that exists.
bool icon_exists(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = 1;
  // The tip text stays empty, so a successful probe also blanks the icon's tooltip.
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void delete_icon_behind_the_trays_back(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

// Refresh messages taken from the tray thread's queue, and a marker posted after them.
constexpr UINT kMarkerMessage = WM_APP + 100;
// Atomic because the hook updates them on the tray thread while the test thread reads them.
std::atomic<int> g_refreshes{0};
std::atomic<bool> g_marker_seen{false};
LRESULT CALLBACK count_refreshes(int code, WPARAM wparam, LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  // Counting only removals keeps a message that is first peeked at and then taken from being
  // counted twice.
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    if (msg->message == platform::kTrayRefreshMessage) ++g_refreshes;
    if (msg->message == kMarkerMessage) g_marker_seen = true;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

class TrayWindowTest : public ::testing::Test {
 protected:
  void start() {
    TrayStartOptions options;
    options.spawner = probe.spawner();
    auto started = start_tray(
        tile(), [this] { on_repaint(); }, std::move(options));
    ASSERT_TRUE(started) << started.error().message();
    tray = std::move(*started);
    // Published only once the tray is owned here; repaints during the start find null and are not
    // recorded.
    handle.store(tray.get());
    window = tray_window();
    ASSERT_NE(window, nullptr);
  }

  void TearDown() override {
    // Cleared before the reset, so a repaint arriving during shutdown returns early instead of
    // using a handle that is being destroyed.
    handle.store(nullptr);
    tray.reset();
    EXPECT_TRUE(brindlepot::test::eventually([&] { return probe.ended(); }));
  }

  // On the tray thread: what the flag said each time the tray asked for a repaint.
  void on_repaint() {
    platform::TrayHandle* current = handle.load();
    if (current == nullptr) return;
    std::lock_guard lock(mutex);
    flags_at_repaint.push_back(current->icon_shown());
  }
  std::vector<bool> flags() {
    std::lock_guard lock(mutex);
    return flags_at_repaint;
  }

  // Waits up to ten seconds; an empty result means no command came, which a comparison with an
  // expected command reports as a failure.
  std::optional<TrayCommand> next_command() {
    auto command = tray->commands().recv_for(10s);
    if (!command) return std::nullopt;
    return *command;
  }

  WindowThreadProbe probe;
  std::unique_ptr<platform::TrayHandle> tray;
  std::atomic<platform::TrayHandle*> handle{nullptr};
  HWND window = nullptr;
  std::mutex mutex;
  std::vector<bool> flags_at_repaint;
};

TEST_F(TrayWindowTest, StartingShowsTheIconAndDroppingRemovesItBeforeTheJoinReturns) {
  start();
  EXPECT_TRUE(tray->icon_shown());
  EXPECT_TRUE(icon_exists(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());  // top level, so FindWindowW sees it

  handle.store(nullptr);
  tray.reset();
  // Checked once, without polling: the reset has to join the thread before it returns.
  EXPECT_TRUE(probe.ended());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(icon_exists(window));
}

TEST_F(TrayWindowTest, TheSameStatusTwiceIsPostedOnce) {
  start();
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &count_refreshes, nullptr, probe.thread_id());
  ASSERT_NE(hook, nullptr);
  // These counters are process-wide, so they start from zero here, before the first status is set.
  g_refreshes = 0;
  g_marker_seen = false;
  // The calls 0, 0, 1, 1 should post two refreshes, one for the first 0 and one for the first 1. A
  // fresh tray must therefore treat 0 as a change.
  tray->set_status(0);
  tray->set_status(0);
  tray->set_status(1);
  tray->set_status(1);
  // Posted messages are taken in order: once the marker is taken, every refresh before it was.
  ASSERT_TRUE(PostMessageW(window, kMarkerMessage, 0, 0));
  EXPECT_TRUE(brindlepot::test::eventually([] { return g_marker_seen.load(); }));
  EXPECT_EQ(g_refreshes.load(), 2);
  UnhookWindowsHookEx(hook);
}

TEST_F(TrayWindowTest, TheShellsRestartMessageAddsTheIconAgain) {
  start();
  delete_icon_behind_the_trays_back(window);
  EXPECT_FALSE(icon_exists(window));
  // Sending, unlike posting, returns only after the window procedure has handled the message, so
  // the icon can be checked at once.
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(icon_exists(window));
  EXPECT_TRUE(tray->icon_shown());
}

TEST_F(TrayWindowTest, AFailedModifyClearsTheFlagAndTheTimerAddsTheIconAgain) {
  start();
  delete_icon_behind_the_trays_back(window);
  tray->set_status(0);
  // The refresh finds no icon (flag false at its repaint); a later timer tick adds it again.
  EXPECT_TRUE(brindlepot::test::eventually([&] {
    const std::vector<bool> seen = flags();
    const auto cleared = std::find(seen.begin(), seen.end(), false);
    // Order matters: {true, false} keeps waiting, while {true, false, true} passes because a true
    // follows the first false.
    return cleared != seen.end() && std::find(cleared, seen.end(), true) != seen.end();
  }));
  EXPECT_TRUE(tray->icon_shown());
  EXPECT_TRUE(icon_exists(window));
}

TEST_F(TrayWindowTest, IconEventsAndTheCopiesMessagesBecomeCommands) {
  start();
  struct Case {
    UINT message;
    LPARAM lparam;
    std::optional<TrayCommand> command;
  };
  // For callback rows the low word of lparam holds the event and the high word the icon id, 1.
  const std::vector<Case> cases = {
      {platform::kTrayCallbackMessage, MAKELPARAM(WM_LBUTTONUP, 1), std::nullopt},  // plain mouse messages: nothing
      {platform::kTrayCallbackMessage, MAKELPARAM(NIN_SELECT, 1), TrayCommand::Open},
      {platform::kTrayCallbackMessage, MAKELPARAM(NIN_KEYSELECT, 1), TrayCommand::Open},
      {platform::kOpenWindowMessage, 0, TrayCommand::Open},
      {platform::kQuitRequestMessage, 0, TrayCommand::Quit},
      {0x8013, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(PostMessageW(window, c.message, 0, c.lparam));
    // A quit request after it: posted messages are handled in order, so whatever the case sends
    // arrives before this Quit.
    ASSERT_TRUE(PostMessageW(window, platform::kQuitRequestMessage, 0, 0));
    // An Open row must yield Open then Quit, a Quit row two Quits, and an empty row only the
    // trailing Quit. A stray command would be received in place of that Quit and fail the check
    // below.
    if (c.command) {
      EXPECT_EQ(next_command(), c.command);
    }
    EXPECT_EQ(next_command(), TrayCommand::Quit);
  }
}

TEST_F(TrayWindowTest, TheVersionQueryIsAnsweredWithThisBuildsCode) {
  start();
  DWORD_PTR reply = 0;
  // Zero means failure or a timeout after one second, in which case the reply holds no answer to
  // compare.
  ASSERT_NE(
      SendMessageTimeoutW(window, platform::kQueryVersionMessage, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 1000, &reply),
      0);
  EXPECT_EQ(reply, core::pack_version(core::kAppVersion).value());
}

TEST(TrayWindowStartTest, AThreadTheSystemRefusesIsReportedWithItsText) {
  TrayStartOptions options;
  // Drops the thread body and returns an error, so the starter has to pass that error on
  // unchanged.
  options.spawner = [](std::string,
                       std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  auto started = start_tray(tile(), {}, std::move(options));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), std::make_error_code(std::errc::resource_unavailable_try_again).message());
}

TEST(TrayWindowStartTest, AnUnusablePictureIsReportedAndLeavesNoWindow) {
  WindowThreadProbe probe;
  TrayStartOptions options;
  options.spawner = probe.spawner();
  auto started = start_tray(platform::RgbaImage{}, {}, std::move(options));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "Could not load the tray icon");
  // No polling here either: a failed start must have ended its thread before returning.
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(tray_window(), nullptr);
}

TEST(TrayWindowStartTest, AReportAfterTheStarterGaveUpLeavesNoIconAndEndsTheThread) {
  WindowThreadProbe probe(/*held=*/true);
  TrayStartOptions options;
  options.spawner = probe.spawner();
  options.report_wait = 20ms;  // the thread is held past it
  auto started = start_tray(tile(), {}, std::move(options));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "Windows tray did not start; keep the window open");
  // Released only after the starter has given up, so the thread does its work with nobody waiting
  // for the report.
  probe.release();
  // The thread now ends in its own time, hence the polling. Looking for the window before that
  // could miss one created late.
  EXPECT_TRUE(brindlepot::test::eventually([&] { return probe.ended(); }));
  EXPECT_EQ(tray_window(), nullptr);
}

}  // namespace
}  // namespace brindlepot::windows
