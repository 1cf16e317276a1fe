#include "app/runtime/runtime_capture_sink.h"

#include <utility>

#include "core/base/unix_time.h"

namespace brindlepot::app {

void RuntimeCaptureSink::deliver(platform::CaptureEvent event) {
  const std::uint64_t stamp = core::unix_time_us(clock_);
  (void)events_.send(CapturedInput{std::move(event), stamp});
}

}  // namespace brindlepot::app
