/*
 * Drives the real low-level hooks, raw input and watchdog thread of the capture, and compares
 * three views of the same input: the events in the recording sink, the messages that got through
 * to a full-screen test window, and the shared state and counters. Input comes from SendInput,
 * which hooks see as injected, or from xdotool on the host, which stands for a person's keys.
 * Hooks and raw input work on their own thread, so the tests wait with the window's until, which
 * also handles messages. The watchdog runs on a paced clock that the tests move forward by hand.
 */
#include "windows/windows_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/log.h"
#include "core/base/thread_spawner.h"
#include "platform/hooks/hook_decisions.h"
#include "platform/mock/recording_capture_sink.h"
#include "support/eventually.h"
#include "support/host_command.h"
#include "message_pump.h"
#include "support/paced_clock.h"
#include "windows/capture_backend.h"
#include "windows/desktop_queries.h"
#include "windows/suspend_notice.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
using core::KeyCode;
using platform::CaptureEvent;
using platform::KeyChanged;
using platform::PixelPoint;
using platform::PlatformError;
using platform::PointerMotion;

// A full-screen window under the pointer that records what Windows let through to it. Input from
// X reaches Wine only over a Wine window, and only while its thread handles messages.
class TestWindow {
 public:
  // Each test makes its own window. From the second one on the class is already registered, so
  // RegisterClassW fails and the window is created from the class that is there; the result is
  // therefore not checked.
  TestWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VelnorCaptureTestWindow";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"VelnorCaptureTestWindow", L"VelnorCaptureTest", WS_POPUP | WS_VISIBLE, 0, 0, 1920,
                              1080, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // CreateWindowExW sends messages before it returns, when this pointer is not stored yet. That
    // is why procedure has to accept a null self.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(window_);
    pump();
  }
  ~TestWindow() { DestroyWindow(window_); }
  // The window keeps this object's address, so a copy would receive no messages and would destroy
  // the same window a second time.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  void pump() { test::pump_messages(); }
  // Polls `done` while handling this thread's messages.
  bool until(const std::function<bool()>& done) {
    // Messages are handled before each check, so done sees what has just arrived.
    return test::eventually([&] {
      pump();
      return done();
    });
  }
  bool saw_move_to(POINT point) const {
    for (const POINT& seen : moves_) {
      if (seen.x == point.x && seen.y == point.y) return true;
    }
    return false;
  }
  const std::vector<WPARAM>& keys_down() const { return keys_down_; }

  // Runs a shell command of the host (xdotool), handling messages until it ends.
  std::string run_on_host(const std::string& command) {
    return test::run_on_host(command, [&] { pump(); });
  }
  // xdotool's key commands ("key a", "keydown ctrl", …) sent to this window once it has the focus.
  std::string xdotool(const std::string& commands) {
    return run_on_host("xdotool search --onlyvisible --name VelnorCaptureTest windowfocus --sync " + commands);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_MOUSEMOVE) {
      // The position is two signed 16-bit halves, hence the casts. It is relative to the client
      // area, which equals the screen position because the window has no border and starts at 0,
      // 0.
      POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      self->moves_.push_back(point);
    }
    // With Alt held, a key press arrives as WM_SYSKEYDOWN instead of WM_KEYDOWN.
    if (self != nullptr && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) self->keys_down_.push_back(wparam);
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  std::vector<POINT> moves_;
  std::vector<WPARAM> keys_down_;
};

// Absolute SendInput coordinates for a pixel of the 1920 x 1080 screen; the test points are chosen
// so that the conversion is exact.
void send_move_to(int x, int y, ULONG_PTR extra = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // One pixel is 512/15 units across and 8192/135 units down, so x must be a multiple of 15 and y
  // a multiple of 135 for the division to leave no remainder. For example, x = 615 gives 20992 and
  // y = 675 gives 40960.
  input.mi.dx = x * 65536 / 1920;
  input.mi.dy = y * 65536 / 1080;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input.mi.dwExtraInfo = extra;
  // A failed ASSERT leaves this function but not the test that called it, which runs on to its own
  // checks.
  ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1U);
}

// Keys sent this way carry the injected flag in a low-level hook. Tests that need keys to be
// reported type them with xdotool instead.
void send_key(WORD virtual_key, bool pressed) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.dwFlags = pressed ? 0 : KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1U);
}

// Keeps the order in which the sink received the events, which the tests comparing whole key
// sequences rely on.
template <class T>
std::vector<T> events_of(const std::vector<CaptureEvent>& events) {
  std::vector<T> found;
  for (const CaptureEvent& event : events) {
    if (const auto* typed = std::get_if<T>(&event)) found.push_back(*typed);
  }
  return found;
}

class WindowsCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine accelerates injected motion unless acceleration is off.
    int no_acceleration[3] = {0, 0, 0};
    SystemParametersInfoW(SPI_SETMOUSE, 0, no_acceleration, 0);
  }
  // Runs after every test, so stop has to cope with a capture that was never started and with one
  // the test has already stopped.
  void TearDown() override { capture.stop(); }

  void start() { ASSERT_TRUE(capture.start(sink)); }
  // As if raw input could not be set up: its devices unregistered and the capture told so.
  void turn_off_raw_input() {
    // Raw input is registered for the process as a whole, so the test thread can take back what
    // the hook thread registered. RIDEV_REMOVE requires a null target window.
    RAWINPUTDEVICE devices[2] = {{1, 2, RIDEV_REMOVE, nullptr}, {1, 6, RIDEV_REMOVE, nullptr}};
    ASSERT_TRUE(RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)));
    state.raw_input_active = false;
  }
  std::vector<KeyChanged> keys() const { return events_of<KeyChanged>(sink->events()); }
  bool motion_seen(const PointerMotion& motion) const {
    const auto motions = events_of<PointerMotion>(sink->events());
    return std::find(motions.begin(), motions.end(), motion) != motions.end();
  }
  POINT cursor() const {
    POINT point{};
    GetCursorPos(&point);
    return point;
  }

  // The order of these members matters: state refers to the clock, and capture refers to state.
  // Capture comes last, so it is built after everything it uses and destroyed before it.
  test::PacedClock clock;
  platform::CaptureState state{clock};
  std::shared_ptr<platform::CaptureStats> stats = std::make_shared<platform::CaptureStats>();
  std::shared_ptr<platform::RecordingCaptureSink> sink = std::make_shared<platform::RecordingCaptureSink>();
  TestWindow window;
  WindowsCapture capture{state, stats, core::system_thread_spawner(), system_capture_desktop()};
};

TEST_F(WindowsCaptureTest, ASecondStartKeepsTheFirstSink) {
  start();
  EXPECT_TRUE(state.raw_input_active);
  auto other = std::make_shared<platform::RecordingCaptureSink>();
  ASSERT_TRUE(capture.start(other));
  // The second start succeeds without keeping its sink, so the test is still the sole owner.
  EXPECT_EQ(other.use_count(), 1);
  send_move_to(600, 540);
  send_move_to(615, 540);
  ASSERT_TRUE(window.until([&] { return !events_of<PointerMotion>(sink->events()).empty(); }));
  EXPECT_TRUE(other->events().empty());
}

TEST_F(WindowsCaptureTest, ARefusedThreadFailsTheStartWithTheSystemsText) {
  const std::error_code refusal = std::make_error_code(std::errc::resource_unavailable_try_again);
  // The thread that is not refused may start as usual, so a failed start also has to undo what
  // that one set up. The checks run as soon as start returns.
  for (const char* refused : {"brindlepot-hooks", "velnor-hardware-safety"}) {
    SCOPED_TRACE(refused);
    core::ThreadSpawner spawner =
        [refused, refusal, system = core::system_thread_spawner()](
            std::string name,
            std::move_only_function<void()> body) -> std::expected<core::NamedThread, std::error_code> {
      if (name == refused) return std::unexpected(refusal);
      return system(std::move(name), std::move(body));
    };
    WindowsCapture refusing(state, stats, spawner, system_capture_desktop());
    auto result = refusing.start(sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), PlatformError::os(refusal.message()));
    // Nothing stays behind: no hooks, no sink kept alive.
    EXPECT_EQ(hook_record().keyboard_hook.load(), nullptr);
    EXPECT_EQ(sink.use_count(), 1);
  }
}

// A hook thread that ends without reporting is a start that did not happen.
TEST_F(WindowsCaptureTest, AHookThreadThatNeverReportsFailsTheStart) {
  core::ThreadSpawner silent = [system = core::system_thread_spawner()](std::string name,
                                                                        std::move_only_function<void()> body) {
    if (name != "brindlepot-hooks") return system(std::move(name), std::move(body));
    // The thread does start, but it ends at once and destroys the hook body without running it.
    // The spawner reports success, so start can notice only that no word comes from the hook
    // thread.
    return system(std::move(name), [dropped = std::move(body)] {});
  };
  WindowsCapture never_started(state, stats, silent, system_capture_desktop());
  auto result = never_started.start(sink);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), PlatformError::os("the hook thread did not start within 5 seconds"));
  EXPECT_EQ(sink.use_count(), 1);
}

// The adapter's owner must stop capture first; a capture dropped without it lets its threads go.
TEST_F(WindowsCaptureTest, DroppedWithoutStopItsThreadsRunOn) {
  {
    // The process's own state: the watchdog, let go of, runs as long as the process.
    WindowsCapture dropped(process_capture_state(), stats, core::system_thread_spawner(), system_capture_desktop());
    ASSERT_TRUE(dropped.start(sink));
  }
  // The capture object is gone by now; motion reaching the sink shows that its hook thread still
  // works.
  send_move_to(600, 540);
  send_move_to(615, 540);
  ASSERT_TRUE(window.until([&] { return !events_of<PointerMotion>(sink->events()).empty(); }));
  // End the hook thread as stop would, through its message loop.
  HWND raw_window = FindWindowExW(HWND_MESSAGE, nullptr, L"VelnorRawMouseInput", nullptr);
  ASSERT_NE(raw_window, nullptr);
  // The raw input window belongs to the hook thread, so asking for the window's thread gives the
  // id to post to.
  PostThreadMessageW(GetWindowThreadProcessId(raw_window, nullptr), WM_QUIT, 0, 0);
  EXPECT_TRUE(test::eventually([] { return hook_record().keyboard_hook.load() == nullptr; }));
  // The sink is held process-wide and would otherwise stay in place after this test.
  replace_capture_sink(nullptr);
}

TEST_F(WindowsCaptureTest, UnmarkedMovesAreReportedWithTheirCounters) {
  start();
  send_move_to(600, 540);
  send_move_to(615, 675);
  ASSERT_TRUE(window.until([&] { return !events_of<PointerMotion>(sink->events()).empty(); }));
  // Motion is the difference from the previous position: 615 - 600 = 15 and 675 - 540 = 135,
  // followed by the new position itself.
  EXPECT_TRUE(motion_seen(PointerMotion{15, 135, 615, 675}));
  const auto counted = stats->snapshot();
  // Other input may reach the hooks too, so the callback counts have only lower bounds. The
  // dispatched count must match the sink exactly.
  EXPECT_GE(counted.callbacks, 2U);
  EXPECT_GE(counted.motion_callbacks, 2U);
  EXPECT_GE(counted.motion_dispatched, 1U);
  EXPECT_EQ(counted.motion_dispatched, events_of<PointerMotion>(sink->events()).size());
}

TEST_F(WindowsCaptureTest, KeysInjectedBySoftwarePassUnreportedEvenWhileCapturing) {
  start();
  turn_off_raw_input();
  ASSERT_TRUE(capture.set_capture(true));
  send_key('Q', true);
  send_key('Q', false);
  // A low-level hook runs before the key is delivered, so once the window has the key the hook has
  // already decided about it. Checking for unreported keys earlier would prove nothing.
  ASSERT_TRUE(window.until([&] { return !window.keys_down().empty(); }));
  EXPECT_EQ(window.keys_down().front(), WPARAM{'Q'});
  EXPECT_TRUE(keys().empty());
  EXPECT_EQ(state.hook_key_count, 0U);
}

TEST_F(WindowsCaptureTest, TypedKeysArriveMapped) {
  start();
  ASSERT_EQ("", window.xdotool("key --delay 30 a Return KP_Enter Home shift+Delete"));
  // Twelve events: a press and a release for each of the first four keys, and the same for Shift
  // and Delete.
  ASSERT_TRUE(window.until([&] { return keys().size() >= 12; }));
  std::vector<KeyChanged> expected;
  for (KeyCode key : {KeyCode::A, KeyCode::Enter, KeyCode::NumpadEnter, KeyCode::Home}) {
    expected.push_back({key, true, false, 0});
    expected.push_back({key, false, false, 0});
  }
  // xdotool lets go of the modifier first.
  expected.insert(expected.end(), {{KeyCode::ShiftLeft, true, false, 1},
                                   {KeyCode::Delete, true, false, 1},
                                   {KeyCode::ShiftLeft, false, false, 0},
                                   {KeyCode::Delete, false, false, 0}});
  // The last value of each event is 1 while Shift is down. It is already 0 in the event that
  // releases Shift, so Delete's release has 0 as well.
  EXPECT_EQ(keys(), expected);
}

TEST_F(WindowsCaptureTest, TheEmergencyChordIsReportedOnceAndItsEscapeNever) {
  start();
  ASSERT_EQ("", window.xdotool("keydown ctrl+alt+shift+Escape keyup Escape keyup ctrl+alt+shift"));
  // Six events are the presses and releases of the three modifiers. An Escape reported by mistake
  // would add to them, and the loop below looks for it by name.
  ASSERT_TRUE(window.until([&] { return keys().size() >= 6; }));
  const auto events = sink->events();
  EXPECT_EQ(events_of<platform::EmergencyChord>(events).size(), 1U);
  for (const KeyChanged& key : keys()) EXPECT_NE(key.key, KeyCode::Escape);
  EXPECT_FALSE(state.emergency_latch);
}

TEST_F(WindowsCaptureTest, CaptureSwallowsUnmarkedMouseInputAndPassesOurOwn) {
  start();
  // Gives the cursor a known place before capture begins, so that any later movement shows.
  ASSERT_TRUE(SetCursorPos(600, 540));
  ASSERT_TRUE(capture.set_capture(true));
  EXPECT_EQ(cursor().x, 600);  // raw input reports motion, so the cursor is not parked
  send_move_to(900, 675);
  EXPECT_EQ(cursor().x, 600);
  EXPECT_EQ(cursor().y, 540);

  send_move_to(960, 810, platform::kInjectionMarker);
  ASSERT_TRUE(window.until([&] { return window.saw_move_to({960, 810}); }));
  // The marked move was sent after the unmarked one and has arrived, so the first would have been
  // seen by now had it been let through.
  EXPECT_FALSE(window.saw_move_to({900, 675}));
  EXPECT_EQ(state.marked_moves_seen, 1U);
}

TEST_F(WindowsCaptureTest, WithoutRawInputCaptureParksAndRecentresTheCursor) {
  start();
  turn_off_raw_input();
  ASSERT_TRUE(capture.set_capture(true));
  // The middle of the 1920 x 1080 screen, 960, 540, from which later motion is measured: a move to
  // 975 is reported as 15.
  EXPECT_EQ(cursor().x, 960);
  EXPECT_EQ(cursor().y, 540);
  send_move_to(975, 540);
  ASSERT_TRUE(window.until([&] { return !events_of<PointerMotion>(sink->events()).empty(); }));
  EXPECT_TRUE(motion_seen(PointerMotion{15, 0, 975, 540}));
  // Recentring may come after the report of the motion, so it is waited for as well.
  EXPECT_TRUE(window.until([&] { return cursor().x == 960 && cursor().y == 540; }));
}

TEST_F(WindowsCaptureTest, AWarpMovesTheCursorAndWhereMotionIsMeasuredFrom) {
  // Fractions are cut off, not rounded: 300.9 becomes 300 and -0.5 becomes 0. The capture has not
  // been started, so a warp does not need the hooks.
  ASSERT_TRUE(capture.warp_cursor(300.9, -0.5));
  EXPECT_EQ(cursor().x, 300);
  EXPECT_EQ(cursor().y, 0);
  // Motion is measured from the new place, so the warp itself does not show up as a jump in the
  // next report.
  EXPECT_EQ(state.last_position.load(), (PixelPoint{300, 0}));
  EXPECT_TRUE(state.position_known);
  EXPECT_EQ(capture.cursor_position(), (platform::ScreenPoint{300, 0}));
}

TEST_F(WindowsCaptureTest, StopRemovesTheHooksForgetsHeldKeysAndReleasesTheSink) {
  start();
  capture.set_intercepted_keys({KeyCode::F5});
  // Stands for a key still held when capture stops; stop has to forget it.
  state.pressed_keys.track(KeyCode::A, true);
  ASSERT_TRUE(capture.set_capture(true));
  capture.stop();
  EXPECT_FALSE(capture.is_capturing());
  EXPECT_FALSE(stats->suppressing);
  EXPECT_EQ(hook_record().keyboard_hook.load(), nullptr);
  EXPECT_FALSE(state.raw_input_active);
  EXPECT_TRUE(state.pressed_keys.keys().empty());
  EXPECT_TRUE(state.intercepted_keys.configured().empty());
  EXPECT_EQ(sink.use_count(), 1);
  const auto seen = stats->snapshot().callbacks;
  // With the hooks gone, this move must leave the callback count as it was.
  send_move_to(600, 540);
  window.pump();
  EXPECT_EQ(stats->snapshot().callbacks, seen);
}

TEST_F(WindowsCaptureTest, WithoutRenewalTheWatchdogEndsCaptureAfterTheLease) {
  core::log::ScopedCapture logs;
  start();
  ASSERT_TRUE(capture.set_capture(true));
  auto one_whole_pass = [this] {
    const auto seen = clock.sleeps();
    // The first new sleep may end a pass that began before the clock was moved. The second ends a
    // pass that began after it, so the watchdog has surely seen the new time.
    ASSERT_TRUE(test::eventually([&] { return clock.sleeps() >= seen + 2; }));
  };
  clock.advance(1999ms);
  one_whole_pass();
  EXPECT_TRUE(capture.is_capturing());
  // The lease lasts 2000 ms: at 1999 ms capture still holds, and this last millisecond ends it.
  clock.advance(1ms);
  one_whole_pass();
  EXPECT_FALSE(capture.is_capturing());
  EXPECT_FALSE(stats->suppressing);
  // More time after the expiry must not log it again, which the count of one below checks.
  clock.advance(500ms);
  one_whole_pass();
  EXPECT_EQ(logs.sink().count("capture safety lease expired; physical Windows input released"), 1U);
  for (const auto& event : logs.sink().events()) {
    if (event.message.starts_with("capture safety lease")) {
      EXPECT_EQ(event.target, "brindlepot_windows::imp");
    }
  }
  // The first renewal after the expiry answers true and the next one false, so the caller is told
  // once.
  EXPECT_TRUE(capture.renew_lease());
  EXPECT_FALSE(capture.renew_lease());
}

// Wine never sends suspend notices, so the callback is called as Windows would.
TEST_F(WindowsCaptureTest, ASuspendNoticeReachesTheSink) {
  start();
  // The context is null, so the callback finds the sink through the process-wide record. The
  // resume notice adds no event, which is why the count below is one after two calls.
  EXPECT_EQ(suspend_resume_callback(nullptr, PBT_APMRESUMEAUTOMATIC, nullptr), 0U);
  EXPECT_EQ(suspend_resume_callback(nullptr, PBT_APMSUSPEND, nullptr), 0U);
  EXPECT_EQ(events_of<platform::SystemSuspending>(sink->events()).size(), 1U);
}

// Windows removes a hook that answered too slowly; the next key raw input sees puts it back.
TEST_F(WindowsCaptureTest, AKeyboardHookWindowsRemovedIsRestored) {
  core::log::ScopedCapture logs;
  start();
  // The record still holds the old handle, just as when Windows takes a hook away without telling
  // the program.
  UnhookWindowsHookEx(hook_record().keyboard_hook.load());
  // Only the press: its release could already be on its way before the hook is back.
  ASSERT_EQ("", window.xdotool("keydown b"));
  ASSERT_TRUE(window.until([&] { return stats->snapshot().suppression_recoveries >= 1; }));
  // The restored hook sees every key again: it swallows the chord, and nothing is restored twice.
  ASSERT_EQ("", window.xdotool("keyup b keydown ctrl+alt+shift+Escape keyup Escape keyup ctrl+alt+shift"));
  ASSERT_TRUE(window.until([&] { return !events_of<platform::EmergencyChord>(sink->events()).empty(); }));
  // Still one after several more keys, so the restored hook was recognised as working and not
  // replaced again.
  EXPECT_EQ(stats->snapshot().suppression_recoveries, 1U);
  EXPECT_EQ(logs.sink().count("Windows removed the keyboard suppression hook; Velnor restored it"), 1U);
}

// The suppressing flag reads true exactly while switching on succeeded and nothing gave local
// input back since.
TEST_F(WindowsCaptureTest, SuppressingFollowsWhatIsReallySuppressed) {
  bool locked = false;
  bool cursor_fails = false;
  bool display_fails = false;
  bool park_fails = false;
  platform::CaptureDesktop desktop = system_capture_desktop();
  // A copy taken before the functions are replaced. The replacements call the real ones through
  // it; through desktop they would call themselves.
  const platform::CaptureDesktop real = desktop;
  desktop.input_desktop_is_default = [&] { return !locked && real.input_desktop_is_default(); };
  desktop.cursor = [&]() -> platform::PlatformResult<PixelPoint> {
    if (cursor_fails) return std::unexpected(PlatformError::os("GetCursorPos failed"));
    return real.cursor();
  };
  desktop.display = [&]() -> platform::PlatformResult<platform::DisplayMetrics> {
    if (display_fails) return std::unexpected(PlatformError::os("GetSystemMetrics returned no display"));
    return real.display();
  };
  desktop.park_cursor = [&](PixelPoint point) -> platform::PlatformResult<> {
    if (park_fails) {
      return std::unexpected(PlatformError::os("could not prepare the Windows pointer for continuous remote capture"));
    }
    return real.park_cursor(point);
  };
  WindowsCapture faked(state, stats, core::system_thread_spawner(), desktop);
  ASSERT_TRUE(faked.start(sink));
  // With raw input active the cursor is not parked, and the park failure would never be reached.
  turn_off_raw_input();
  // Each round switches capture on, then makes one desktop call fail and asks again. The second
  // request must not leave the earlier capture running: it fails and gives local input back.
  for (bool* failure : {&locked, &cursor_fails, &display_fails, &park_fails}) {
    ASSERT_TRUE(faked.set_capture(true));
    EXPECT_TRUE(stats->suppressing);
    *failure = true;
    EXPECT_FALSE(faked.set_capture(true));
    EXPECT_FALSE(stats->suppressing);
    EXPECT_FALSE(faked.is_capturing());
    *failure = false;
  }
  ASSERT_TRUE(faked.set_capture(true));
  ASSERT_TRUE(faked.set_capture(false));
  EXPECT_FALSE(stats->suppressing);
  ASSERT_TRUE(faked.set_capture(true));
  // The full lease passes without a renewal, so the watchdog clears the flag from its own thread
  // and the test has to wait for it.
  clock.advance(2s);
  EXPECT_TRUE(test::eventually([&] { return !stats->suppressing; }));
  // After an expiry capture can be switched on again without a new start, and stop then has to
  // clear the flag too.
  ASSERT_TRUE(faked.set_capture(true));
  faked.stop();
  EXPECT_FALSE(stats->suppressing);
}

}  // namespace
}  // namespace brindlepot::windows
