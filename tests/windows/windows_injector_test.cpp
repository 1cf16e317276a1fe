#include "windows/windows_injector.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "message_pump.h"
#include "platform/hooks/hook_decisions.h"
#include "platform/hooks/keyboard_actions.h"
#include "platform/mock/recording_capture_sink.h"
#include "support/eventually.h"
#include "windows/capture_backend.h"
#include "windows/utf16.h"
#include "windows/windows_adapter.h"

namespace brindlepot::windows {
namespace {

using platform::PlatformError;
using platform::PixelPoint;

POINT cursor() {
  POINT point{};
  GetCursorPos(&point);
  return point;
}

class WindowsInjectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int no_acceleration[3] = {0, 0, 0};
    SystemParametersInfoW(SPI_SETMOUSE, 0, no_acceleration, 0);
    // The process's stall values start where an earlier test of this process left them.
    state.injections_unseen = 0;
    state.injection_stalled = false;
    state.marked_moves_snapshot = state.marked_moves_seen.load();
  }

  platform::CaptureState& state = process_capture_state();
  const std::shared_ptr<platform::CaptureStats>& stats = process_capture_stats();
  std::shared_ptr<platform::SendInputInjector> injector = make_windows_injector();
};

// Without a low-level hook in the process, Wine moves the cursor itself and keeps it there.
TEST_F(WindowsInjectorTest, AbsoluteMovesPlaceTheCursorExactly) {
  for (const PixelPoint target : {PixelPoint{0, 0}, PixelPoint{1919, 1079}, PixelPoint{960, 540}, PixelPoint{100, 77},
                                  PixelPoint{1234, 1000}}) {
    SCOPED_TRACE(testing::Message() << target.x << ", " << target.y);
    ASSERT_TRUE(injector->move_pointer_to(target.x, target.y));
    EXPECT_EQ(cursor().x, target.x);
    EXPECT_EQ(cursor().y, target.y);
  }
  ASSERT_TRUE(injector->move_pointer_by(-34, 23));
  EXPECT_EQ(cursor().x, 1200);
  EXPECT_EQ(cursor().y, 1023);
  EXPECT_EQ(state.last_position.load(), (PixelPoint{1200, 1023}));
}

// With capture running its mouse hook counts our moves, so nothing is ever recovered. With a hook
// in the process Wine snaps the cursor back to the X pointer at a moment of its own choosing, so
// the moves stay within 2 px of where the X pointer is: the cursor evidence then holds wherever
// Wine puts it, and only the hook's count is under test.
TEST_F(WindowsInjectorTest, WithCaptureRunningTheHookConfirmsEveryMove) {
  const POINT start = cursor();
  WindowsAdapter adapter(false);
  ASSERT_TRUE(adapter.capture().start(std::make_shared<platform::RecordingCaptureSink>()));
  const auto fallbacks = stats->injection_fallback.load();
  for (int step = 0; step < 40; ++step) {
    const std::uint64_t seen = state.marked_moves_seen;
    ASSERT_TRUE(adapter.injector().move_pointer_to(start.x + (step % 2 == 0 ? 1 : -1), start.y));
    ASSERT_TRUE(test::eventually([&] { return state.marked_moves_seen > seen; }));
  }
  EXPECT_FALSE(state.injection_stalled);
  EXPECT_EQ(stats->injection_fallback, fallbacks);
  adapter.capture().stop();
}

// Without the hook nothing counts our moves: the 25th takes the direct placement.
TEST_F(WindowsInjectorTest, WithoutTheHookTheTwentyFifthMoveIsPlacedDirectly) {
  const auto fallbacks = stats->injection_fallback.load();
  for (int step = 1; step <= 24; ++step) ASSERT_TRUE(injector->move_pointer_to(step * 20, 500));
  EXPECT_EQ(stats->injection_fallback, fallbacks);
  ASSERT_TRUE(injector->move_pointer_to(700, 600));
  EXPECT_EQ(stats->injection_fallback, fallbacks + 1);
  EXPECT_LT(std::abs(cursor().x - 700), 3);
  EXPECT_LT(std::abs(cursor().y - 600), 3);
  EXPECT_TRUE(state.injection_stalled);
}

TEST_F(WindowsInjectorTest, AHeldInjectedButtonBlocksTheDirectPlacement) {
  for (int step = 1; step <= 24; ++step) ASSERT_TRUE(injector->move_pointer_to(step * 20, 500));
  ASSERT_TRUE(injector->mouse_button(core::MouseButton::Left, true));
  EXPECT_EQ(state.injected_buttons, 1U);
  const auto blocked = stats->injection_drag_blocked.load();
  const auto fallbacks = stats->injection_fallback.load();
  const auto result = injector->move_pointer_to(900, 700);
  ASSERT_TRUE(injector->mouse_button(core::MouseButton::Left, false));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), PlatformError::rejected(std::string(platform::kMotionUnconfirmedText)));
  EXPECT_EQ(stats->injection_drag_blocked, blocked + 1);
  EXPECT_EQ(stats->injection_fallback, fallbacks);
  EXPECT_EQ(state.last_position.load(), (PixelPoint{480, 500}));
  EXPECT_EQ(state.injected_buttons, 0U);
}

// A focused EDIT control of this thread, which pumps its messages while waiting.
class EditWindow {
 public:
  EditWindow() {
    window_ = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 400, 40, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window_);
    SetFocus(window_);
    pump();
  }
  ~EditWindow() { DestroyWindow(window_); }
  EditWindow(const EditWindow&) = delete;
  EditWindow& operator=(const EditWindow&) = delete;

  void pump() { test::pump_messages(); }
  std::string text() const {
    wchar_t buffer[256] = {};
    GetWindowTextW(window_, buffer, 256);
    return to_utf8(buffer);
  }
  bool focused() const { return GetFocus() == window_; }

 private:
  HWND window_ = nullptr;
};

TEST_F(WindowsInjectorTest, TypedTextArrivesWithItsLineBreakAsASpace) {
  EditWindow edit;
  ASSERT_TRUE(edit.focused());
  ASSERT_TRUE(injector->type_text("a\nb"));
  EXPECT_TRUE(test::eventually([&] {
    edit.pump();
    return edit.text() == "a b";
  })) << edit.text();
}

// What a low-level keyboard hook of this thread sees.
struct SeenKey {
  DWORD virtual_key;
  bool pressed;
  bool injected;
  bool extended;
  bool marked;
  bool operator==(const SeenKey&) const = default;
};

std::mutex seen_mutex;
std::vector<SeenKey> seen_keys;

LRESULT CALLBACK record_key(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto& info = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    std::lock_guard lock(seen_mutex);
    seen_keys.push_back({info.vkCode, message == WM_KEYDOWN || message == WM_SYSKEYDOWN,
                         (info.flags & LLKHF_INJECTED) != 0, (info.flags & LLKHF_EXTENDED) != 0,
                         info.dwExtraInfo == platform::kInjectionMarker});
  }
  return CallNextHookEx(nullptr, code, message, data);
}

// Holds the hook on a thread of its own that waits in GetMessage: the system gives a low-level hook
// only a short time to answer, which a polling loop on a busy machine can miss.
class KeyHookThread {
 public:
  KeyHookThread() {
    std::promise<bool> installed;
    auto hooked = installed.get_future();
    thread_ = std::jthread([this, &installed] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts to it
      thread_id_ = GetCurrentThreadId();
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, record_key, GetModuleHandleW(nullptr), 0);
      installed.set_value(hook != nullptr);
      if (hook == nullptr) return;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      UnhookWindowsHookEx(hook);
    });
    hooked_ = hooked.get();
  }
  ~KeyHookThread() { PostThreadMessageW(thread_id_, WM_QUIT, 0, 0); }
  KeyHookThread(const KeyHookThread&) = delete;
  KeyHookThread& operator=(const KeyHookThread&) = delete;

  bool hooked() const { return hooked_; }

 private:
  std::jthread thread_;
  DWORD thread_id_ = 0;
  bool hooked_ = false;
};

TEST_F(WindowsInjectorTest, AShortcutChordReachesAKeyboardHookInjectedAndMarked) {
  KeyHookThread hook;
  ASSERT_TRUE(hook.hooked());
  std::set<core::KeyCode> unreleased;
  const auto result =
      platform::perform_keyboard_action(*injector, false, core::KeyboardAction::ScreenshotArea, unreleased);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(unreleased.empty());
  const bool all_seen = test::eventually([&] {
    std::lock_guard lock(seen_mutex);
    return seen_keys.size() >= 6;
  });
  EXPECT_TRUE(all_seen);
  std::lock_guard lock(seen_mutex);
  EXPECT_EQ(seen_keys, (std::vector<SeenKey>{{VK_LWIN, true, true, true, true},
                                             {VK_LSHIFT, true, true, false, true},
                                             {'S', true, true, false, true},
                                             {'S', false, true, false, true},
                                             {VK_LSHIFT, false, true, false, true},
                                             {VK_LWIN, false, true, true, true}}));
}

TEST_F(WindowsInjectorTest, BrightnessActionsReachTheDisplayStepper) {
  const auto stepped = injector->perform_system_action(core::KeyboardAction::BrightnessUp);
  ASSERT_FALSE(stepped);
  EXPECT_EQ(stepped.error(),
            PlatformError::unsupported("Brightness control is not available for this display; use its own controls."));
  EXPECT_EQ(injector->perform_system_action(core::KeyboardAction::Mute).error(), PlatformError::unsupported("Mute"));
}

}  // namespace
}  // namespace brindlepot::windows
