#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/diagnostics/init_logging.h"
#include "app/paths/config_folder.h"
#include "core/base/app_version.h"
#include "core/base/log.h"

int main(int argc, char** argv) {
  using namespace brindlepot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("velnor %.*s\n", static_cast<int>(core::kAppVersion.size()), core::kAppVersion.data());
      return 0;
    }
  }
  std::optional<std::filesystem::path> config_folder;
  if (auto folder = app::config_dir()) config_folder = std::move(*folder);
  app::start_logging(config_folder, stderr);
  core::log::info("brindlepot_app::gui_main", "velnor started");
  core::log::info("brindlepot_app::gui_main", "velnor stopped");
  return 0;
}
