#include "platform/mock/mock_capture.h"

#include <algorithm>
#include <cmath>

#include "core/base/log.h"
#include "platform/hooks/capture_switch.h"
#include "platform/hooks/hook_decisions.h"

namespace brindlepot::platform {

namespace {

std::uint32_t wheel_data(double notches) {
  const double delta = std::clamp(std::round(notches * kWheelDelta), -32768.0, 32767.0);
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16U;
}

}  // namespace

MockCapture::MockCapture(std::shared_ptr<MockDesktop> desktop) : desktop_(std::move(desktop)) {}

MockCapture::~MockCapture() { stop_watchdog(); }

bool MockCapture::renew_lease() { return desktop_->state().lease.renew(); }

PlatformResult<> MockCapture::start(std::shared_ptr<CaptureSink> sink) {
  if (desktop_->permission() == PermissionState::Denied) {
    return std::unexpected(PlatformError::permission_denied(std::string(hook_explanation())));
  }
  std::lock_guard lock(mutex_);
  if (started_) return {};
  sink_ = std::move(sink);
  desktop_->state().raw_input_active.store(desktop_->raw_input());
  if (desktop_->watchdog_thread()) {
    watchdog_stop_.store(false);
    auto thread = core::NamedThread::spawn("velnor-hardware-safety", [desktop = desktop_, this] {
      run_lease_watchdog(watchdog_stop_, desktop->clock(), desktop->state().lease, desktop->state().capturing,
                         *desktop->stats(), kMockLogTarget);
    });
    if (!thread) {
      sink_.reset();
      desktop_->state().raw_input_active.store(false);
      return std::unexpected(PlatformError::os(thread.error().message()));
    }
    watchdog_ = std::move(*thread);
  }
  started_ = true;
  return {};
}

void MockCapture::stop_watchdog() {
  std::optional<core::NamedThread> watchdog;
  {
    std::lock_guard lock(mutex_);
    watchdog.swap(watchdog_);
  }
  watchdog_stop_.store(true);
  if (watchdog) watchdog->join();
}

void MockCapture::stop() {
  CaptureState& state = desktop_->state();
  state.intercepted_keys.clear();
  (void)set_capture(false);  // switching off cannot fail
  stop_watchdog();
  {
    std::lock_guard lock(mutex_);
    sink_.reset();
    started_ = false;
  }
  forget_hook_state(state);
}

PlatformResult<> MockCapture::set_capture(bool on) {
  MockDesktop& desktop = *desktop_;
  const CaptureDesktop system{
      .input_desktop_is_default = [&desktop] { return desktop.desktop_available(); },
      .cursor = [&desktop]() -> PlatformResult<PixelPoint> {
        if (auto failure = desktop.cursor_failure()) return std::unexpected(std::move(*failure));
        return desktop.cursor();
      },
      .display = [&desktop] { return desktop.display_metrics(); },
      .park_cursor = [&desktop](PixelPoint point) -> PlatformResult<> {
        desktop.place_cursor(point);
        return {};
      },
  };
  return switch_capture(desktop.state(), *desktop.stats(), on, system);
}

bool MockCapture::is_capturing() { return desktop_->state().capturing.load(); }

void MockCapture::set_gui_flag(bool on) { gui_flag_.store(on); }

void MockCapture::set_intercepted_keys(std::vector<core::KeyCode> keys) {
  desktop_->state().intercepted_keys.replace(keys);
}

PlatformResult<ScreenPoint> MockCapture::cursor_position() { return desktop_->cursor_position(); }

PlatformResult<> MockCapture::warp_cursor(double x, double y) {
  const PixelPoint point{to_pixel(x), to_pixel(y)};
  desktop_->state().last_position.store(point);
  desktop_->state().position_known.store(true);
  if (auto failure = desktop_->cursor_failure()) return std::unexpected(std::move(*failure));
  desktop_->place_cursor(point);
  return {};
}

PlatformResult<DisplayMetrics> MockCapture::display_metrics() { return desktop_->display_metrics(); }

bool MockCapture::watchdog_step() {
  return lease_watchdog_pass(desktop_->state().lease, desktop_->state().capturing, *desktop_->stats(),
                             kMockLogTarget);
}

bool MockCapture::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::shared_ptr<CaptureSink> MockCapture::sink() const {
  std::lock_guard lock(mutex_);
  return sink_;
}

void MockCapture::deliver(CaptureEvent event) {
  // Delivered outside the lock, as the hooks do, so a sink may call back into capture.
  if (auto target = sink()) target->deliver(std::move(event));
}

void MockCapture::deliver_if(const std::optional<CaptureEvent>& event) {
  if (event) deliver(*event);
}

bool MockCapture::feed(const CaptureEvent& physical) {
  if (const auto* key = std::get_if<KeyChanged>(&physical)) return feed_key(key->key, key->pressed);
  if (const auto* motion = std::get_if<PointerMotion>(&physical)) return feed_motion(motion->dx, motion->dy);
  if (const auto* button = std::get_if<ButtonChanged>(&physical)) {
    using core::MouseButton;
    switch (button->button) {
      case MouseButton::Left:
        return feed_mouse_message(button->pressed ? kWmLButtonDown : kWmLButtonUp, 0);
      case MouseButton::Right:
        return feed_mouse_message(button->pressed ? kWmRButtonDown : kWmRButtonUp, 0);
      case MouseButton::Middle:
        return feed_mouse_message(button->pressed ? kWmMButtonDown : kWmMButtonUp, 0);
      case MouseButton::Back:
      case MouseButton::Forward: {
        const std::uint32_t which = button->button == MouseButton::Back ? 1U : 2U;
        return feed_mouse_message(button->pressed ? kWmXButtonDown : kWmXButtonUp, which << 16U);
      }
    }
    return false;
  }
  if (const auto* wheel = std::get_if<WheelScrolled>(&physical)) {
    bool swallowed = false;
    if (wheel->dy != 0.0) swallowed = feed_mouse_message(kWmMouseWheel, wheel_data(wheel->dy));
    if (wheel->dx != 0.0) swallowed = feed_mouse_message(kWmMouseHWheel, wheel_data(wheel->dx)) || swallowed;
    return swallowed;
  }
  deliver(physical);
  return false;
}

bool MockCapture::feed_key(core::KeyCode key, bool pressed) {
  CaptureState& state = desktop_->state();
  CaptureStats& stats = *desktop_->stats();
  // The hook runs first; raw input's packet for the same key arrives after it.
  HookVerdict verdict = keyboard_hook_key(state, stats, key, pressed);
  deliver_if(verdict.event);
  if (state.raw_input_active.load()) {
    CaptureStats::bump(stats.callbacks);
    CaptureStats::bump(stats.input_callbacks);
    deliver_if(raw_input_key(state, stats, key, pressed));
  }
  return verdict.swallow;
}

bool MockCapture::feed_motion(double dx, double dy) {
  CaptureState& state = desktop_->state();
  CaptureStats& stats = *desktop_->stats();
  const PixelPoint cursor = desktop_->cursor();
  const std::int32_t step_x = to_pixel(dx);
  const std::int32_t step_y = to_pixel(dy);
  const PixelPoint target{to_pixel(static_cast<double>(cursor.x) + dx), to_pixel(static_cast<double>(cursor.y) + dy)};

  HookVerdict verdict = mouse_hook_decision(state, stats, kWmMouseMove, target, 0, false);
  deliver_if(verdict.event);
  if (state.raw_input_active.load()) {
    CaptureStats::bump(stats.callbacks);
    deliver_if(raw_input_motion(state, stats, step_x, step_y, false));
  }
  if (verdict.recenter) {
    if (auto failure = desktop_->cursor_failure(); failure && !state.recenter_warned.exchange(true)) {
      core::log::warn(kMockLogTarget, "Windows could not recenter the suppressed source pointer");
    } else if (!failure) {
      desktop_->place_cursor(state.park_point.load());
    }
  }
  if (!verdict.swallow) {
    // The system moves the cursor, keeping it on the display; the next move starts from there.
    const PixelPoint placed = desktop_->clamp_to_display(target);
    desktop_->place_cursor(placed);
    state.last_position.store(placed);
  }
  return verdict.swallow;
}

bool MockCapture::feed_mouse_message(std::uint32_t message, std::uint32_t mouse_data) {
  HookVerdict verdict =
      mouse_hook_decision(desktop_->state(), *desktop_->stats(), message, desktop_->cursor(), mouse_data, false);
  deliver_if(verdict.event);
  return verdict.swallow;
}

}  // namespace brindlepot::platform
