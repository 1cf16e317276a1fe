#pragma once

// A configuration-folder lookup that always answers the given folder, for interface tests.
#include <expected>
#include <filesystem>
#include <utility>

#include "app/interface/state/desktop_app.h"

namespace brindlepot::test {

inline app::ConfigFolderLookup fixed_config_folder(std::filesystem::path folder) {
  return [folder = std::move(folder)] { return std::expected<std::filesystem::path, app::AppError>(folder); };
}

}  // namespace brindlepot::test
