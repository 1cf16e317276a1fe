#include "app/runtime/runtime_adapter.h"

namespace brindlepot::app {

RuntimeAdapter::~RuntimeAdapter() {
  stop_capture();
}

platform::PlatformResult<> RuntimeAdapter::start_capture(std::shared_ptr<platform::CaptureSink> sink) {
  auto started = inner_->capture().start(std::move(sink));
  if (started) capture_started_ = true;
  return started;
}

void RuntimeAdapter::stop_capture() {
  if (!capture_started_) return;
  capture_started_ = false;
  inner_->capture().stop();
}

}  // namespace brindlepot::app
