/*
 * Probes the system permissions, and saves changed settings before restarting what depends on
 * them.
 */
#include <utility>

#include "app/interface/desktop_app.h"
#include "app/runtime/runtime_error_message.h"

namespace brindlepot::app {

void DesktopApp::refresh_permissions() {
  permissions_checked_at = clock->now();
  std::vector<platform::PermissionStatus> fresh;
  // The adapter lives only for the probe: a lasting one would hold the hooks' resources.
  if (auto adapter = runtime_parts().make_platform(false)) fresh = (*adapter)->permissions();
  permissions = std::move(fresh);
}

void DesktopApp::save_settings_and_restart() {
  if (!settings) return;
  auto saved = [this]() -> std::expected<void, AppError> {
    auto folder = config_folder();
    if (!folder) return std::unexpected(std::move(folder).error());
    auto path = config_path(*folder);
    if (!path) return std::unexpected(std::move(path).error());
    if (auto written = settings->save(*path); !written) {
      return std::unexpected(AppError(written.error().message(), written.error()));
    }
    return {};
  }();
  // A failure to find the folder, form the path or write the file ends here, before anything is
  // stopped: discovery and the runtime carry on as they were.
  if (!saved) {
    notice = runtime_error_message(saved.error());
    return;
  }
  stop_discovery();
  start_discovery();
  start_runtime();
  notice = std::string(kSettingsSavedNotice);
}

}  // namespace brindlepot::app
