#include "platform/xdg_known_folders.h"

#include "core/base/environment.h"

namespace brindlepot::platform {

std::optional<std::filesystem::path> XdgKnownFolders::per_user_config_base() const {
  // The base-directory convention: an empty or relative XDG_CONFIG_HOME is to be ignored.
  if (auto xdg = core::environment_path("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->is_absolute()) {
    return *xdg;
  }
  if (auto home = core::environment_path("HOME"); home && !home->empty()) return *home / ".config";
  return std::nullopt;
}

}  // namespace brindlepot::platform
