#pragma once

// The program's test-control endpoint (built only with VELNOR_TEST_CONTROL): started from the
// entry point when the environment names it, it wraps the main window's application so that the
// driver's commands are answered at the start of each frame.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/interface/kit/window_shell.h"
#include "app/interface/test_control/control_server.h"
#include "app/interface/test_control/test_control.h"
#include "platform/platform_test_control.h"

namespace brindlepot::app {

struct DesktopApp;

// The variable naming the endpoint: a Unix-domain socket's path on Linux, a port on 127.0.0.1 on
// Windows.
inline constexpr std::string_view kTestControlVariable = "VELNOR_TEST_CONTROL";

// The window application with the endpoint's interface-thread half in front of it.
class TestControlledWindow final : public WindowApp {
 public:
  TestControlledWindow(std::unique_ptr<WindowApp> inner, DesktopApp& app, TestControl control)
      : inner_(std::move(inner)), app_(app), control_(std::move(control)) {}

  void before_toolkit_frame() override;
  void logic(WindowFrame& frame) override;
  void draw(WindowFrame& frame) override { inner_->draw(frame); }
  const Ui* facade() const override { return inner_->facade(); }

 private:
  std::unique_ptr<WindowApp> inner_;  // owns `app_`
  DesktopApp& app_;
  // Declared last, so it goes first and its answer queue closes before the application stops.
  TestControl control_;
};

class TestControlEndpoint {
 public:
  // Listens where `name` says and starts the server thread.
  static std::expected<TestControlEndpoint, std::string> start(std::string_view name,
                                                               std::shared_ptr<platform::PlatformTestControl> platform);

  // Puts the endpoint in front of the window's application, `app` being the state it draws; only
  // the first call wraps, later ones hand `inner` back.
  std::unique_ptr<WindowApp> wrap(std::unique_ptr<WindowApp> inner, DesktopApp& app);

 private:
  TestControlEndpoint(ControlServer server, ControlQueues queues,
                      std::shared_ptr<platform::PlatformTestControl> platform)
      : server_(std::move(server)), queues_(std::move(queues)), platform_(std::move(platform)) {}

  ControlServer server_;
  std::optional<ControlQueues> queues_;
  std::shared_ptr<platform::PlatformTestControl> platform_;
};

}  // namespace brindlepot::app
