#include <utility>

#include "app/interface/state/desktop_app.h"
#include "app/runtime/runtime_error_message.h"

namespace brindlepot::app {

void DesktopApp::refresh_permissions() {
  permissions_checked_at = clock->now();
  std::vector<platform::PermissionStatus> fresh;
  // The adapter lives only for the probe: a lasting one would hold the hooks' resources.
  if (auto adapter = runtime_parts().make_platform(false)) fresh = (*adapter)->permissions();
  permissions = std::move(fresh);
}

std::expected<void, AppError> DesktopApp::write_settings(const core::Config& config) const {
  auto folder = config_folder();
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = config_path(*folder);
  if (!path) return std::unexpected(std::move(path).error());
  if (auto written = config.save(*path); !written) return std::unexpected(AppError(written.error().message(), written.error()));
  return {};
}

bool DesktopApp::save_settings_and_restart() {
  if (!settings) return false;
  if (auto saved = write_settings(*settings); !saved) {
    notice = runtime_error_message(saved.error());
    return false;
  }
  stop_discovery();
  start_discovery();
  start_runtime();
  notice = std::string(kSettingsSavedNotice);
  return true;
}

}  // namespace brindlepot::app
