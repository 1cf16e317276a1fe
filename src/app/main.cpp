#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/base/os_services.h"
#include "app/diagnostics/init_logging.h"
#include "app/paths/config_folder.h"
#include "brindlepot_interface_assets.h"
#include "core/base/app_version.h"
#include "core/base/log.h"
#include "core/base/replaced_version_note.h"
#include "platform/image/png_image.h"
#include "platform/instance_guard.h"

namespace {

constexpr std::string_view kLogTarget = "brindlepot_app::gui_main";

// Until the program has its window, the tray is all there is: it runs until Quit.
void run_tray(const brindlepot::app::OsServices& services) {
  using namespace brindlepot;
  // The icon is part of the program and always decodes; were it ever unusable, the tray's start
  // says so ("Could not load the tray icon").
  platform::RgbaImage icon;
  if (const auto bytes = app::assets::find_asset("velnor-icon.png")) {
    if (auto decoded = platform::decode_png_rgba(*bytes)) icon = std::move(*decoded);
  }
  auto tray = services.start_tray(icon, [] {});
  if (!tray) {
    core::log::warn(kLogTarget, "the tray did not start", {{"error", tray.error().message()}});
    return;
  }
  while (const std::optional<platform::TrayCommand> command = (*tray)->commands().recv()) {
    core::log::info(kLogTarget, "tray command", {{"command", platform::tray_command_name(*command)}});
    if (*command == platform::TrayCommand::Quit) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brindlepot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("velnor %.*s\n", static_cast<int>(core::kAppVersion.size()), core::kAppVersion.data());
      return 0;
    }
  }
  const app::OsServices& services = app::os_services();
  // Held to the very end: dropped last, it releases the lock after everything else has gone.
  const std::optional<platform::InstanceGuard> guard =
      platform::InstanceGuard::acquire(*services.guard_ops, *services.guard_ui);
  if (!guard) return 0;

  std::optional<std::filesystem::path> config_folder;
  if (auto folder = app::config_dir()) config_folder = std::move(*folder);
  app::start_logging(config_folder, stderr);
  core::log::info(kLogTarget, "velnor started");
  if (const std::optional<std::string> replaced = core::replaced_version_note().get()) {
    core::log::info(kLogTarget, "replaced an older copy", {{"version", *replaced}});
  }
  if (services.start_tray) run_tray(services);
  core::log::info(kLogTarget, "velnor stopped");
  return 0;
}
