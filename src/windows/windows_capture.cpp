#include "windows/windows_capture.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "core/base/channel.h"
#include "core/base/log.h"
#include "platform/hooks/safety_lease.h"
#include "platform/permission_status.h"
#include "windows/capture_backend.h"
#include "windows/desktop_queries.h"
#include "windows/hook_procedures.h"
#include "windows/suspend_notice.h"

namespace brindlepot::windows {

namespace {

using platform::PlatformError;
using platform::PlatformResult;

constexpr wchar_t kRawInputClass[] = L"VelnorRawMouseInput";
constexpr auto kStartReportLimit = std::chrono::seconds(5);

// The hook thread's one report: success, or why the hooks were refused.
using StartReport = PlatformResult<>;

PlatformError hooks_refused() {
  return PlatformError::permission_denied(std::string(platform::hook_explanation()));
}

PlatformError thread_refused(const std::error_code& error) {
  return PlatformError::os(error.message());
}

HWND create_raw_input_window(HINSTANCE module) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = raw_input_window_proc;
  window_class.hInstance = module;
  window_class.lpszClassName = kRawInputClass;
  RegisterClassW(&window_class);  // a class left from an earlier start is fine
  HWND window =
      CreateWindowExW(0, kRawInputClass, kRawInputClass, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  if (window == nullptr) return nullptr;
  const RAWINPUTDEVICE devices[2] = {
      {.usUsagePage = 1, .usUsage = 2, .dwFlags = RIDEV_INPUTSINK, .hwndTarget = window},
      {.usUsagePage = 1, .usUsage = 6, .dwFlags = RIDEV_INPUTSINK, .hwndTarget = window},
  };
  if (!RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE))) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// brindlepot-hooks: installs everything on this thread, reports, then runs the message loop on
// which the hooks and the raw-input window are called, until WM_QUIT.
void run_hook_thread(core::Sender<StartReport> report, std::atomic<DWORD>& thread_id, HookContext context) {
  DWORD own_id = GetCurrentThreadId();
  thread_id.store(own_id);
  // A later id may name another thread: nobody must post WM_QUIT to it once this one is gone.
  struct ForgetId {
    std::atomic<DWORD>& cell;
    DWORD id;
    ~ForgetId() { cell.compare_exchange_strong(id, 0); }
  } forget_id{thread_id, own_id};
  set_hook_context(context);
  HINSTANCE module = GetModuleHandleW(nullptr);
  HookRecord& record = hook_record();

  HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook_proc, module, 0);
  if (keyboard == nullptr) {
    (void)report.send(std::unexpected(hooks_refused()));
    return;
  }
  record.keyboard_hook.store(keyboard);
  HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook_proc, module, 0);
  if (mouse == nullptr) {
    record.keyboard_hook.store(nullptr);
    UnhookWindowsHookEx(keyboard);
    (void)report.send(std::unexpected(hooks_refused()));
    return;
  }
  HANDLE suspend = register_suspend_notification();
  HWND raw_window = create_raw_input_window(module);
  context.state->raw_input_active.store(raw_window != nullptr);
  if (raw_window == nullptr) {
    core::log::warn(kImpLogTarget, "Windows Raw Input was unavailable; using the cursor-recenter fallback");
  }
  (void)report.send(StartReport{});

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);

  context.state->raw_input_active.store(false);
  if (raw_window != nullptr) DestroyWindow(raw_window);
  unregister_suspend_notification(suspend);
  UnhookWindowsHookEx(mouse);
  // It may be a restored hook rather than the one installed above.
  if (HHOOK current = record.keyboard_hook.exchange(nullptr)) UnhookWindowsHookEx(current);
}

}  // namespace

WindowsCapture::WindowsCapture(platform::CaptureState& state, std::shared_ptr<platform::CaptureStats> stats,
                               core::ThreadSpawner spawn_thread, platform::CaptureDesktop desktop)
    : state_(state), stats_(std::move(stats)), spawn_thread_(std::move(spawn_thread)), desktop_(std::move(desktop)) {}

WindowsCapture::~WindowsCapture() {
  std::lock_guard lock(lifecycle_mutex_);
  if (hook_thread_) hook_thread_->detach();
  if (watchdog_) watchdog_->detach();
}

bool WindowsCapture::renew_lease() {
  return state_.lease.renew();
}

PlatformResult<> WindowsCapture::start(std::shared_ptr<platform::CaptureSink> sink) {
  std::lock_guard lock(lifecycle_mutex_);
  if (hook_thread_) return {};
  replace_capture_sink(std::move(sink));
  // A failed start keeps no sink alive and leaves no hooks behind.
  auto fail = [](PlatformError error) -> PlatformResult<> {
    replace_capture_sink(nullptr);
    return std::unexpected(std::move(error));
  };

  auto [report_sender, report_receiver] = core::make_channel<StartReport>(1);
  auto hook_thread = spawn_thread_(
      "brindlepot-hooks",
      [report = std::move(report_sender), thread_id = hook_thread_id_, context = HookContext{&state_, stats_.get()},
       stats = stats_]() mutable { run_hook_thread(std::move(report), *thread_id, context); });
  if (!hook_thread) return fail(thread_refused(hook_thread.error()));

  auto report = report_receiver.recv_for(kStartReportLimit);
  if (!report) {
    hook_thread->detach();  // it runs on by itself
    return fail(PlatformError::os("the hook thread did not start within 5 seconds"));
  }
  if (!*report) {
    hook_thread->join();
    return fail(std::move(report->error()));
  }

  watchdog_stop_->store(false);
  auto watchdog = spawn_thread_("velnor-hardware-safety", [stop = watchdog_stop_, &state = state_, stats = stats_] {
    platform::run_lease_watchdog(*stop, state.lease.clock(), state.lease, state.capturing, *stats, kImpLogTarget);
  });
  if (!watchdog) {
    // Without the watchdog nothing could give suppressed input back: take the hooks down again.
    quit_hook_thread(*hook_thread);
    platform::forget_hook_state(state_);
    return fail(thread_refused(watchdog.error()));
  }
  hook_thread_ = std::move(*hook_thread);
  watchdog_ = std::move(*watchdog);
  return {};
}

void WindowsCapture::quit_hook_thread(core::NamedThread& thread) {
  if (const DWORD id = hook_thread_id_->load(); id != 0) PostThreadMessageW(id, WM_QUIT, 0, 0);
  thread.join();
}

void WindowsCapture::stop() {
  std::lock_guard lock(lifecycle_mutex_);
  state_.intercepted_keys.clear();
  (void)set_capture(false);  // switching off cannot fail
  watchdog_stop_->store(true);
  if (watchdog_) {
    watchdog_->join();
    watchdog_.reset();
  }
  // Also ends a hook thread whose start report came too late.
  if (const DWORD id = hook_thread_id_->load(); id != 0) PostThreadMessageW(id, WM_QUIT, 0, 0);
  if (hook_thread_) {
    hook_thread_->join();
    hook_thread_.reset();
  }
  replace_capture_sink(nullptr);
  platform::forget_hook_state(state_);
}

PlatformResult<> WindowsCapture::set_capture(bool on) {
  return platform::switch_capture(state_, *stats_, on, desktop_);
}

bool WindowsCapture::is_capturing() {
  return state_.capturing.load();
}

void WindowsCapture::set_gui_flag(bool /*on*/) {}

void WindowsCapture::set_intercepted_keys(std::vector<core::KeyCode> keys) {
  state_.intercepted_keys.replace(keys);
}

PlatformResult<platform::ScreenPoint> WindowsCapture::cursor_position() {
  return windows::cursor_position();
}

PlatformResult<> WindowsCapture::warp_cursor(double x, double y) {
  const platform::PixelPoint point{platform::to_pixel(x), platform::to_pixel(y)};
  state_.last_position.store(point);
  state_.position_known.store(true);
  if (!SetCursorPos(point.x, point.y)) return std::unexpected(PlatformError::os("SetCursorPos failed"));
  return {};
}

PlatformResult<platform::DisplayMetrics> WindowsCapture::display_metrics() {
  return windows::display_metrics();
}

}  // namespace brindlepot::windows
