#include "windows/capture_backend.h"

#include "core/base/clock.h"
#include "core/base/immortal.h"

namespace brindlepot::windows {

platform::CaptureState& process_capture_state() {
  static core::Immortal<platform::CaptureState> state(core::system_clock());
  return state.get();
}

const std::shared_ptr<platform::CaptureStats>& process_capture_stats() {
  static core::Immortal<std::shared_ptr<platform::CaptureStats>> stats(std::make_shared<platform::CaptureStats>());
  return stats.get();
}

HookRecord& hook_record() {
  static core::Immortal<HookRecord> record;
  return record.get();
}

void replace_capture_sink(std::shared_ptr<platform::CaptureSink> sink) {
  HookRecord& record = hook_record();
  {
    std::lock_guard lock(record.sink_mutex);
    record.sink.swap(sink);
  }
}

void push_capture_event(platform::CaptureEvent event) {
  HookRecord& record = hook_record();
  std::shared_ptr<platform::CaptureSink> sink;
  {
    std::lock_guard lock(record.sink_mutex);
    sink = record.sink;
  }
  if (sink) sink->deliver(std::move(event));
}

}  // namespace brindlepot::windows
