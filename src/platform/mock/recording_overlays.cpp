#include "platform/mock/recording_overlays.h"

namespace brindlepot::platform {

void OverlayRecorder::show(const OverlayFrame& frame) {
  std::lock_guard lock(mutex_);
  calls_.push_back(OverlayCall{frame});
}

void OverlayRecorder::hide() {
  std::lock_guard lock(mutex_);
  calls_.push_back(OverlayCall{});
}

std::vector<OverlayCall> OverlayRecorder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<OverlayFrame> OverlayRecorder::frames() const {
  std::lock_guard lock(mutex_);
  std::vector<OverlayFrame> out;
  for (const OverlayCall& call : calls_) {
    if (call.frame) out.push_back(*call.frame);
  }
  return out;
}

std::size_t OverlayRecorder::hides() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const OverlayCall& call : calls_) count += call.is_hide() ? 1 : 0;
  return count;
}

}  // namespace brindlepot::platform
