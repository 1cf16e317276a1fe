#include "platform/xdg_known_folders.h"

#include <system_error>

#include "core/base/environment.h"

namespace brindlepot::platform {
namespace {

std::optional<std::filesystem::path> home_variable() {
  auto home = core::environment_path("HOME");
  if (!home || home->empty()) return std::nullopt;
  return home;
}

std::optional<std::filesystem::path> existing_folder(std::filesystem::path folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> home_child(std::string_view name) {
  auto home = home_variable();
  if (!home) return std::nullopt;
  return existing_folder(*home / name);
}

}  // namespace

std::optional<std::filesystem::path> XdgKnownFolders::per_user_config_base() const {
  // The base-directory convention: an empty or relative XDG_CONFIG_HOME is to be ignored.
  if (auto xdg = core::environment_path("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->is_absolute()) {
    return *xdg;
  }
  if (auto home = home_variable()) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> XdgKnownFolders::desktop() const { return home_child("Desktop"); }

std::optional<std::filesystem::path> XdgKnownFolders::downloads() const { return home_child("Downloads"); }

std::optional<std::filesystem::path> XdgKnownFolders::home() const {
  auto home = home_variable();
  if (!home) return std::nullopt;
  return existing_folder(std::move(*home));
}

}  // namespace brindlepot::platform
