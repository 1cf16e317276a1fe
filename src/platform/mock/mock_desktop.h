#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/clock.h"
#include "platform/hooks/capture_state.h"
#include "platform/capture_stats.h"
#include "platform/display_metrics.h"
#include "platform/permission_status.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

inline constexpr std::string_view kMockLogTarget = "brindlepot_platform::mock";

// How a mock adapter starts out. Everything but `clock` can be changed later through the adapter.
struct MockPlatformOptions {
  // Reads time for the safety lease. Must outlive the adapter and every handle it gave out;
  // none means the system clock.
  const core::Clock* clock = nullptr;
  DisplayMetrics display{1920.0, 1080.0, 1.0};
  // Where the virtual cursor starts; none means the middle of the display.
  std::optional<PixelPoint> cursor{};
  PermissionState permission = PermissionState::Granted;
  // When set, the permission lives here instead (and `permission` is ignored): every adapter made
  // with it reads and changes the same state, as the program's adapters share the user's.
  std::shared_ptr<std::atomic<PermissionState>> shared_permission{};
  // Behave as if raw input were available: keys and captured motion come from raw input, and
  // turning capture on leaves the cursor where it is instead of parking it mid-display.
  bool raw_input = false;
  // Run the lease watchdog on its own thread once capture starts (for the program on Linux). Tests
  // leave it off and call MockCapture::watchdog_step with a fake clock.
  bool watchdog_thread = false;
  // Hand out overlays and HUDs that record every frame; otherwise the do-nothing ones. Recording
  // keeps every frame, so leave it off for long runs.
  bool recording_overlays = false;
  // As on Windows, no crossing overlay at all (the do-nothing one) when off.
  bool crossing_effect = true;
  float hud_scale = 1.0F;
};

// The one virtual computer behind a mock adapter's views and handles: display, cursor, input
// desktop, the capture state and the counters. Shared by reference count, so handles outlive the
// adapter. Two adapters never share one.
class MockDesktop {
 public:
  explicit MockDesktop(const MockPlatformOptions& options);

  const core::Clock& clock() const { return clock_; }
  CaptureState& state() { return state_; }
  const std::shared_ptr<CaptureStats>& stats() const { return stats_; }
  bool raw_input() const { return raw_input_; }
  bool watchdog_thread() const { return watchdog_thread_; }

  PlatformResult<ScreenPoint> cursor_position() const;
  PlatformResult<DisplayMetrics> display_metrics() const;
  // The cursor as the system holds it: whole pixels, kept on the display.
  PixelPoint cursor() const;
  void place_cursor(PixelPoint point);
  // `point` kept on the display, as the system clamps where it puts the cursor.
  PixelPoint clamp_to_display(PixelPoint point) const;

  void set_display(DisplayMetrics display);
  bool desktop_available() const;
  void set_desktop_available(bool available);
  // Cursor reads and placements fail with this error while set.
  void fail_cursor(std::optional<PlatformError> error);
  std::optional<PlatformError> cursor_failure() const;
  // Display queries fail with this error while set.
  void fail_display(std::optional<PlatformError> error);

  PermissionState permission() const;
  void set_permission(PermissionState state);

 private:
  PixelPoint clamp_locked(PixelPoint point) const;

  const core::Clock& clock_;
  std::shared_ptr<CaptureStats> stats_ = std::make_shared<CaptureStats>();
  CaptureState state_;
  const bool raw_input_;
  const bool watchdog_thread_;

  mutable std::mutex mutex_;
  DisplayMetrics display_;
  PixelPoint cursor_;
  bool desktop_available_ = true;
  std::optional<PlatformError> cursor_error_;
  std::optional<PlatformError> display_error_;
  std::shared_ptr<std::atomic<PermissionState>> permission_;
};

}  // namespace brindlepot::platform
