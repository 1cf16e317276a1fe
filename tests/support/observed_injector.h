#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_injector.h"

namespace brindlepot::test {

// Forwards to another injector and notes, at every pointer, button and wheel call, the value of a
// watched stamp (the pointer output's operation_started_us). Can also hold calls until released,
// as a platform call stuck in the system would.
class ObservedInjector final : public platform::InputInjector {
 public:
  ObservedInjector(std::shared_ptr<platform::InputInjector> inner, const std::atomic<std::uint64_t>* stamp = nullptr)
      : inner_(std::move(inner)), stamp_(stamp) {}

  void watch(const std::atomic<std::uint64_t>* stamp) { stamp_ = stamp; }
  std::vector<std::uint64_t> stamps() const {
    std::lock_guard lock(mutex_);
    return stamps_;
  }
  // While held, every pointer, button and wheel call waits until `release`.
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  // Calls that have started (held ones included).
  std::size_t entered() const {
    std::lock_guard lock(mutex_);
    return entered_;
  }

  platform::PlatformResult<> perform_system_action(core::KeyboardAction action) override {
    return inner_->perform_system_action(action);
  }
  platform::PlatformResult<> type_text(std::string_view text) override { return inner_->type_text(text); }
  bool input_desktop_available() override { return inner_->input_desktop_available(); }
  platform::PlatformResult<> move_pointer_by(double dx, double dy) override {
    observe();
    return inner_->move_pointer_by(dx, dy);
  }
  platform::PlatformResult<> move_pointer_to(double x, double y) override {
    observe();
    return inner_->move_pointer_to(x, y);
  }
  platform::PlatformResult<> mouse_button(core::MouseButton button, bool pressed) override {
    observe();
    return inner_->mouse_button(button, pressed);
  }
  platform::PlatformResult<> scroll(double dx, double dy) override {
    observe();
    return inner_->scroll(dx, dy);
  }
  platform::PlatformResult<> key(core::KeyCode key, bool pressed) override { return inner_->key(key, pressed); }
  platform::PlatformResult<platform::ScreenPoint> cursor_position() override { return inner_->cursor_position(); }
  platform::PlatformResult<platform::DisplayMetrics> display_metrics() override { return inner_->display_metrics(); }

 private:
  void observe() {
    std::unique_lock lock(mutex_);
    ++entered_;
    stamps_.push_back(stamp_ != nullptr ? stamp_->load() : 0);
    released_.wait(lock, [&] { return !held_; });
  }

  std::shared_ptr<platform::InputInjector> inner_;
  const std::atomic<std::uint64_t>* stamp_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::uint64_t> stamps_;
  std::size_t entered_ = 0;
  bool held_ = false;
};

}  // namespace brindlepot::test
