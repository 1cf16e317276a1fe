#include "app/interface/test_control/test_control_endpoint.h"

#include "core/base/log.h"

namespace brindlepot::app {

void TestControlledWindow::before_toolkit_frame() {
  control_.before_toolkit_frame();
  inner_->before_toolkit_frame();
}

void TestControlledWindow::logic(WindowFrame& frame) {
  control_.at_frame_start(app_, inner_->facade(), frame);
  inner_->logic(frame);
}

std::expected<TestControlEndpoint, std::string> TestControlEndpoint::start(
    std::string_view name, std::shared_ptr<platform::PlatformTestControl> platform) {
  auto started = ControlServer::start(name);
  if (!started) return std::unexpected(std::move(started).error());
  core::log::warn("brindlepot_app::test_control", "the test-control endpoint is listening",
                  {{"at", std::string(name)}});
  return TestControlEndpoint(std::move(started->server), std::move(started->queues), std::move(platform));
}

std::unique_ptr<WindowApp> TestControlEndpoint::wrap(std::unique_ptr<WindowApp> inner, DesktopApp& app) {
  if (!queues_) return inner;
  TestControl control(std::move(queues_->requests), std::move(queues_->answers), platform_);
  queues_.reset();
  return std::make_unique<TestControlledWindow>(std::move(inner), app, std::move(control));
}

}  // namespace brindlepot::app
