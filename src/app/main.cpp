#include <cstdio>
#include <cstring>

#include "core/base/app_version.h"
#include "core/base/log.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("velnor %.*s\n", static_cast<int>(brindlepot::core::kAppVersion.size()), brindlepot::core::kAppVersion.data());
      return 0;
    }
  }
  brindlepot::core::log::info("brindlepot_app::gui_main", "velnor started");
  brindlepot::core::log::info("brindlepot_app::gui_main", "velnor stopped");
  return 0;
}
