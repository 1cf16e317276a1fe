#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/tray_handle.h"

namespace brindlepot::test {

// A tray for interface tests: commands are sent through `command_sender`, the icon is shown
// while `shown` is set, and every status the interface reports is kept in order.
class FakeTrayHandle final : public platform::TrayHandle {
 public:
  FakeTrayHandle() : FakeTrayHandle(core::make_channel<platform::TrayCommand>()) {}

  void set_status(platform::TrayStatus status) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back(status);
  }
  core::Receiver<platform::TrayCommand>& commands() override { return receiver_; }
  bool icon_shown() const override { return shown.load(); }

  std::vector<platform::TrayStatus> statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }

  core::Sender<platform::TrayCommand> command_sender;
  std::atomic<bool> shown{true};

 private:
  explicit FakeTrayHandle(std::pair<core::Sender<platform::TrayCommand>, core::Receiver<platform::TrayCommand>> ends)
      : command_sender(std::move(ends.first)), receiver_(std::move(ends.second)) {}

  core::Receiver<platform::TrayCommand> receiver_;
  mutable std::mutex mutex_;
  std::vector<platform::TrayStatus> statuses_;
};

}  // namespace brindlepot::test
