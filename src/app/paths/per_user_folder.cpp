#include "app/paths/per_user_folder.h"

#ifdef _WIN32
#include "windows/known_folder.h"
#else
#include <cstdlib>
#include <string_view>
#endif

namespace brindlepot::app {

#ifdef _WIN32

std::optional<std::filesystem::path> per_user_config_base() {
  auto folder = windows::roaming_app_data_folder();
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

#else

std::optional<std::filesystem::path> per_user_config_base() {
  // The base-directory convention: an empty or relative XDG_CONFIG_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config";
  }
  return std::nullopt;
}

#endif

}  // namespace brindlepot::app
