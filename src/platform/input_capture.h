#pragma once

#include <memory>
#include <vector>

#include "core/input/key_code.h"
#include "platform/capture_sink.h"
#include "platform/display_metrics.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

// Capture of the local keyboard and mouse, and their suppression while the pointer is on the
// other computer. Every operation may be called from any thread.
class InputCapture {
 public:
  virtual ~InputCapture() = default;

  // Keeps suppression alive for another lease period. True once after the safety lease ran out
  // since the previous call (reading clears it). Never arms a lease that is not armed.
  virtual bool renew_lease() = 0;
  // Starts capture with its sink, shared with the caller until stop. A second start succeeds at
  // once and keeps the first sink.
  virtual PlatformResult<> start(std::shared_ptr<CaptureSink> sink) = 0;
  // Stops capture and suppression and lets go of the sink. Call it before dropping the adapter.
  virtual void stop() = 0;
  // On: hide local input from the system and arm the safety lease. Off: give it back.
  virtual PlatformResult<> set_capture(bool on) = 0;
  virtual bool is_capturing() = 0;
  // Set while the interface's key detection is active; a back-end may ignore it.
  virtual void set_gui_flag(bool on) = 0;
  // From now on, plain presses (no modifier held) of exactly these keys are hidden from the
  // system while the pointer is local; an empty list hides none.
  virtual void set_intercepted_keys(std::vector<core::KeyCode> keys) = 0;
  virtual PlatformResult<ScreenPoint> cursor_position() = 0;
  virtual PlatformResult<> warp_cursor(double x, double y) = 0;
  virtual PlatformResult<DisplayMetrics> display_metrics() = 0;
};

}  // namespace brindlepot::platform
