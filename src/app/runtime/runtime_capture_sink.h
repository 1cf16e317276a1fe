#pragma once

#include <cstdint>

#include "core/base/channel.h"
#include "core/base/clock.h"
#include "platform/capture_event.h"
#include "platform/capture_sink.h"

namespace brindlepot::app {

// One captured local input event with the wall-clock microseconds at which it reached the
// runtime; what the capture channel carries to the tick.
struct CapturedInput {
  platform::CaptureEvent event;
  std::uint64_t captured_at_us = 0;

  bool operator==(const CapturedInput&) const = default;
};

// The runtime's CaptureSink: stamps each event and puts it on the capture channel, which only the
// runtime's tick drains. Runs on the platform's hook thread, so it never blocks: the channel is
// unbounded, and an event for a runtime that is gone is dropped.
class RuntimeCaptureSink final : public platform::CaptureSink {
 public:
  // `clock` must outlive the sink.
  RuntimeCaptureSink(core::Sender<CapturedInput> events, const core::Clock& clock)
      : events_(std::move(events)), clock_(clock) {}

  void deliver(platform::CaptureEvent event) override;

 private:
  core::Sender<CapturedInput> events_;
  const core::Clock& clock_;
};

}  // namespace brindlepot::app
