#include "platform/mock/mock_desktop.h"

#include <algorithm>
#include <cmath>

namespace brindlepot::platform {

namespace {

const core::Clock& clock_of(const MockPlatformOptions& options) {
  return options.clock != nullptr ? *options.clock : core::system_clock();
}

PixelPoint middle_of(const DisplayMetrics& display) {
  return {to_pixel(std::floor(display.width * 0.5)), to_pixel(std::floor(display.height * 0.5))};
}

}  // namespace

MockDesktop::MockDesktop(const MockPlatformOptions& options)
    : clock_(clock_of(options)),
      state_(clock_),
      raw_input_(options.raw_input),
      watchdog_thread_(options.watchdog_thread),
      display_(options.display),
      permission_(options.shared_permission
                      ? options.shared_permission
                      : std::make_shared<std::atomic<PermissionState>>(options.permission)) {
  cursor_ = clamp_locked(options.cursor.value_or(middle_of(display_)));
  // The stand-in's hook has always seen the cursor, so the first scripted move reports motion.
  state_.last_position.store(cursor_);
  state_.position_known.store(true);
}

PixelPoint MockDesktop::clamp_locked(PixelPoint point) const {
  const std::int32_t max_x = std::max(to_pixel(display_.width) - 1, 0);
  const std::int32_t max_y = std::max(to_pixel(display_.height) - 1, 0);
  return {std::clamp(point.x, 0, max_x), std::clamp(point.y, 0, max_y)};
}

PixelPoint MockDesktop::clamp_to_display(PixelPoint point) const {
  std::lock_guard lock(mutex_);
  return clamp_locked(point);
}

PlatformResult<ScreenPoint> MockDesktop::cursor_position() const {
  std::lock_guard lock(mutex_);
  if (cursor_error_) return std::unexpected(*cursor_error_);
  return ScreenPoint{static_cast<double>(cursor_.x), static_cast<double>(cursor_.y)};
}

PlatformResult<DisplayMetrics> MockDesktop::display_metrics() const {
  std::lock_guard lock(mutex_);
  if (display_error_) return std::unexpected(*display_error_);
  return display_;
}

PixelPoint MockDesktop::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void MockDesktop::place_cursor(PixelPoint point) {
  std::lock_guard lock(mutex_);
  cursor_ = clamp_locked(point);
}

void MockDesktop::set_display(DisplayMetrics display) {
  std::lock_guard lock(mutex_);
  display_ = display;
  cursor_ = clamp_locked(cursor_);
}

bool MockDesktop::desktop_available() const {
  std::lock_guard lock(mutex_);
  return desktop_available_;
}

void MockDesktop::set_desktop_available(bool available) {
  std::lock_guard lock(mutex_);
  desktop_available_ = available;
}

void MockDesktop::fail_cursor(std::optional<PlatformError> error) {
  std::lock_guard lock(mutex_);
  cursor_error_ = std::move(error);
}

std::optional<PlatformError> MockDesktop::cursor_failure() const {
  std::lock_guard lock(mutex_);
  return cursor_error_;
}

void MockDesktop::fail_display(std::optional<PlatformError> error) {
  std::lock_guard lock(mutex_);
  display_error_ = std::move(error);
}

PermissionState MockDesktop::permission() const { return permission_->load(); }

void MockDesktop::set_permission(PermissionState state) { permission_->store(state); }

}  // namespace brindlepot::platform
