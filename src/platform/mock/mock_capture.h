#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/base/named_thread.h"
#include "platform/input_capture.h"
#include "platform/mock/mock_desktop.h"

namespace brindlepot::platform {

// The mock's InputCapture. Besides the interface, tests script the local keyboard and mouse with
// feed(): each physical event goes through the same hook decisions the Windows hooks use, the
// resulting CaptureEvent reaches the sink on the calling thread, and the answer says whether the
// system would have seen the input.
class MockCapture final : public InputCapture {
 public:
  explicit MockCapture(std::shared_ptr<MockDesktop> desktop);
  ~MockCapture() override;
  MockCapture(const MockCapture&) = delete;
  MockCapture& operator=(const MockCapture&) = delete;

  bool renew_lease() override;
  // Fails with PermissionDenied(hook explanation) while the permission reads Denied, as the
  // Windows hooks would be refused.
  PlatformResult<> start(std::shared_ptr<CaptureSink> sink) override;
  void stop() override;
  PlatformResult<> set_capture(bool on) override;
  bool is_capturing() override;
  void set_gui_flag(bool on) override;
  void set_intercepted_keys(std::vector<core::KeyCode> keys) override;
  PlatformResult<ScreenPoint> cursor_position() override;
  PlatformResult<> warp_cursor(double x, double y) override;
  PlatformResult<DisplayMetrics> display_metrics() override;

  // One physical input event; returns true when it was swallowed (hidden from the system).
  // KeyChanged: only key and pressed are read; repeat and modifiers are worked out as the hook
  // does. PointerMotion: only dx and dy are read, the physical movement from the current cursor;
  // passed motion moves the virtual cursor. ButtonChanged and WheelScrolled: as given.
  // EmergencyChord and SystemSuspending are handed to the sink as they are (answer: false).
  bool feed(const CaptureEvent& physical);
  bool press(core::KeyCode key) { return feed(KeyChanged{.key = key, .pressed = true}); }
  bool release(core::KeyCode key) { return feed(KeyChanged{.key = key, .pressed = false}); }
  bool move_mouse(double dx, double dy) { return feed(PointerMotion{.dx = dx, .dy = dy}); }
  // The system is about to sleep.
  void suspend() { deliver(SystemSuspending{}); }

  // One pass of the lease watchdog; true when it released local input.
  bool watchdog_step();

  bool started() const;
  std::shared_ptr<CaptureSink> sink() const;
  bool gui_flag() const { return gui_flag_.load(); }

 private:
  void deliver(CaptureEvent event);
  void deliver_if(const std::optional<CaptureEvent>& event);
  bool feed_key(core::KeyCode key, bool pressed);
  bool feed_motion(double dx, double dy);
  bool feed_mouse_message(std::uint32_t message, std::uint32_t mouse_data);
  void stop_watchdog();

  std::shared_ptr<MockDesktop> desktop_;
  std::atomic<bool> gui_flag_{false};
  std::atomic<bool> watchdog_stop_{false};

  mutable std::mutex mutex_;
  bool started_ = false;
  std::shared_ptr<CaptureSink> sink_;
  std::optional<core::NamedThread> watchdog_;
};

}  // namespace brindlepot::platform
