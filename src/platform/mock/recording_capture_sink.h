#pragma once

#include <mutex>
#include <vector>

#include "platform/capture_sink.h"

namespace brindlepot::platform {

// A sink that keeps every event it is given, for tests and tools.
class RecordingCaptureSink final : public CaptureSink {
 public:
  void deliver(CaptureEvent event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<CaptureEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Returns what was kept and forgets it.
  std::vector<CaptureEvent> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<CaptureEvent> events_;
};

}  // namespace brindlepot::platform
