#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/os_services.h"
#include "app/diagnostics/init_logging.h"
#include "app/interface/app/desktop_window.h"
#include "app/interface/art/app_icon.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "app/paths/config_folder.h"
#include "core/base/app_version.h"
#include "core/base/environment.h"
#include "core/base/log.h"
#include "platform/instance_guard.h"
#ifdef VELNOR_TEST_CONTROL
#include "app/interface/test_control/test_control_endpoint.h"
#endif

namespace {

using namespace brindlepot;

struct CommandLine {
  bool version = false;
  std::optional<app::ScreenshotRequest> screenshot;
  std::optional<std::string> error;
};

// "--version", or "--screenshot FILE --frames N" (N at least 1; one frame when not given).
CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  std::optional<int> frames;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      line.version = true;
    } else if (argument == "--screenshot" && i + 1 < argc) {
      line.screenshot = app::ScreenshotRequest{.file = std::filesystem::path(argv[++i]), .frames = 1};
    } else if (argument == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      const long count = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || count < 1 || count > 100000) {
        line.error = "--frames needs a whole number of frames from 1";
        return line;
      }
      frames = static_cast<int>(count);
    } else {
      line.error = "unknown argument: " + std::string(argument);
      return line;
    }
  }
  if (frames && !line.screenshot) line.error = "--frames goes with --screenshot";
  if (line.screenshot && frames) line.screenshot->frames = *frames;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  const app::OsServices& services = app::os_services();
  // The version, a refused argument and a screenshot run's messages are for the caller, so they
  // go to the caller's console. A plain start borrows none: closing that console, or Ctrl+C in it,
  // would end the program at once, without its orderly shutdown.
  if (services.borrow_caller_console && (command_line.version || command_line.error || command_line.screenshot)) {
    services.borrow_caller_console();
  }
  if (command_line.error) {
    std::fprintf(stderr, "velnor: %s\n", command_line.error->c_str());
    return 2;
  }
  if (command_line.version) {
    std::printf("velnor %.*s\n", static_cast<int>(core::kAppVersion.size()), core::kAppVersion.data());
    return 0;
  }
  // Held to the very end: dropped last, it releases the lock after everything else has gone, on
  // every way out of main.
  const std::optional<platform::InstanceGuard> guard =
      platform::InstanceGuard::acquire(*services.guard_ops, *services.guard_ui);
  if (!guard) return 0;

  std::optional<std::filesystem::path> config_folder;
  if (auto folder = app::ensure_config_dir()) config_folder = std::move(*folder);
  app::start_logging(config_folder, stderr);
  core::log::info(app::kGuiMainLogTarget, "velnor started");

  const app::MainWindowOptions options{.title = app::window_title(),
                                   .app_id = std::string(app::kWindowAppId),
                                   .icon = app::bundled_app_icon()};
#ifdef VELNOR_TEST_CONTROL
  // Outlives the window, so a driver's connection ends only after the program has stopped.
  std::optional<app::TestControlEndpoint> test_control;
  if (auto name = core::environment_text(app::kTestControlVariable)) {
    auto started = app::TestControlEndpoint::start(*name, services.platform_test_control);
    if (!started) {
      core::log::error(app::kGuiMainLogTarget, "the test-control endpoint did not start", {{"error", started.error()}});
      std::fprintf(stderr, "%s\n", started.error().c_str());
      return 1;
    }
    test_control.emplace(std::move(*started));
  }
#endif
  const auto create = [&](app::WindowContext& window) -> std::unique_ptr<app::WindowApp> {
    app::DesktopAppContext context;
    context.textures = &window.textures;
    context.repaint = window.repaint;
    context.start_tray = services.start_tray;
    std::unique_ptr<app::DesktopApp> state = app::DesktopApp::create(std::move(context));
    app::DesktopApp& drawn = *state;
    std::unique_ptr<app::WindowApp> desktop = std::make_unique<app::DesktopWindow>(std::move(state), window.fonts);
#ifdef VELNOR_TEST_CONTROL
    if (test_control) return test_control->wrap(std::move(desktop), drawn);
#endif
    (void)drawn;
    return desktop;
  };
  if (services.keep_window_libraries) services.keep_window_libraries();
  const auto ran = app::run_window(options, create, command_line.screenshot, core::system_clock());
  if (!ran) {
    core::log::error(app::kGuiMainLogTarget, "the main window did not run", {{"error", ran.error().message()}});
    std::fprintf(stderr, "%s\n", ran.error().message().c_str());
    return 1;
  }
  core::log::info(app::kGuiMainLogTarget, "velnor stopped");
  return 0;
}
