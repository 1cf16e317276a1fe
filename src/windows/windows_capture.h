#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/named_thread.h"
#include "core/base/thread_spawner.h"
#include "platform/capture_stats.h"
#include "platform/hooks/capture_state.h"
#include "platform/hooks/capture_switch.h"
#include "platform/input_capture.h"

namespace brindlepot::windows {

// The Win32 InputCapture: the hook thread `brindlepot-hooks` (low-level keyboard and mouse hooks,
// the raw-input window, the suspend notice and their message loop) and the watchdog
// `velnor-hardware-safety`, which gives local input back when the engine stops renewing the
// safety lease. The adapter passes the process's capture state and counters
// (process_capture_state, process_capture_stats); the state, the counters and whatever the
// desktop functions refer to must outlive the threads.
//
// Call stop before dropping it: dropping only lets go of the threads, which run on.
class WindowsCapture final : public platform::InputCapture {
 public:
  WindowsCapture(platform::CaptureState& state, std::shared_ptr<platform::CaptureStats> stats,
                 core::ThreadSpawner spawn_thread, platform::CaptureDesktop desktop);
  ~WindowsCapture() override;
  WindowsCapture(const WindowsCapture&) = delete;
  WindowsCapture& operator=(const WindowsCapture&) = delete;

  bool renew_lease() override;
  // Fails with PermissionDenied(hook explanation) when Windows refuses a hook, and with Os when a
  // thread cannot be started or the hook thread does not report within 5 seconds.
  platform::PlatformResult<> start(std::shared_ptr<platform::CaptureSink> sink) override;
  void stop() override;
  platform::PlatformResult<> set_capture(bool on) override;
  bool is_capturing() override;
  void set_gui_flag(bool on) override;
  void set_intercepted_keys(std::vector<core::KeyCode> keys) override;
  platform::PlatformResult<platform::ScreenPoint> cursor_position() override;
  platform::PlatformResult<> warp_cursor(double x, double y) override;
  platform::PlatformResult<platform::DisplayMetrics> display_metrics() override;

 private:
  // Posts WM_QUIT to the hook thread's message loop and waits for the thread to end.
  void quit_hook_thread(core::NamedThread& thread);

  platform::CaptureState& state_;
  std::shared_ptr<platform::CaptureStats> stats_;
  core::ThreadSpawner spawn_thread_;
  platform::CaptureDesktop desktop_;
  // Shared with the threads, which may outlive this object.
  std::shared_ptr<std::atomic<bool>> watchdog_stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<DWORD>> hook_thread_id_ = std::make_shared<std::atomic<DWORD>>(0);

  // Held across start and stop, so the two never interleave.
  std::mutex lifecycle_mutex_;
  std::optional<core::NamedThread> hook_thread_;
  std::optional<core::NamedThread> watchdog_;
};

}  // namespace brindlepot::windows
