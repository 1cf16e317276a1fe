// Fills a configuration folder for the window tests with the program's own writers, so the
// program opens on a chosen page.
// Usage: prepare_config_folder <folder> accepted          the agreement accepted, nothing else: wizard step 0
//        prepare_config_folder <folder> wizard <step>     accepted, settings, the wizard at <step>
//        prepare_config_folder <folder> home              accepted, settings, the wizard finished
//        prepare_config_folder <folder> home <name> <role> <arrangement>
//                                                         the same, with the computer's name, its role
//                                                         ("controller" or "receiver") and the screens'
//                                                         arrangement ("mac-left" or "windows-left")
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/paths/config_folder.h"
#include "app/paths/desktop_preferences.h"
#include "app/paths/legal_acceptance.h"
#include "core/base/clock.h"
#include "core/base/named_choice.h"
#include "core/settings/config.h"

namespace {

using namespace brindlepot;

int usage() {
  std::fprintf(stderr,
               "usage: prepare_config_folder <folder> accepted | wizard <step> | home [<name> <role> <arrangement>]\n");
  return 2;
}

int failed(const std::string& what) {
  std::fprintf(stderr, "prepare_config_folder: %s\n", what.c_str());
  return 1;
}

struct Computer {
  std::string name = "Window Test PC";
  core::Role role = core::Role::Controller;
  core::ScreenArrangement arrangement = core::ScreenArrangement::MacLeft;
};

// The settings the wizard's first step writes.
int write_settings(const std::filesystem::path& folder, const Computer& computer) {
  core::Config settings = core::Config::create(computer.name, computer.role, computer.arrangement);
  settings.source_revision = 1;
  settings.layout_revision = 1;
  settings.network.enable_discovery = true;
  const auto path = app::config_path(folder);
  if (!path) return failed(path.error().full_message());
  if (auto saved = settings.save(*path); !saved) return failed(saved.error().message());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::filesystem::path folder = argv[1];
  const std::string_view state = argv[2];
  app::DesktopPreferences preferences;
  bool settings = true;
  Computer computer;
  if (state == "accepted" && argc == 3) {
    settings = false;
  } else if (state == "wizard" && argc == 4) {
    char* end = nullptr;
    const unsigned long step = std::strtoul(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || step > app::DesktopPreferences::kLastSetupStep) return usage();
    preferences.setup_step = step;
  } else if (state == "home" && (argc == 3 || argc == 6)) {
    preferences.setup_complete = true;
    if (argc == 6) {
      const auto role = core::variant_from_name<core::Role>(argv[4]);
      const auto arrangement = core::variant_from_name<core::ScreenArrangement>(argv[5]);
      if (!role || !arrangement) return usage();
      computer = {argv[3], *role, *arrangement};
    }
  } else {
    return usage();
  }

  if (auto accepted = app::LegalAcceptance::record_now_in(folder, core::system_clock()); !accepted) {
    return failed(accepted.error().full_message());
  }
  if (!settings) return 0;
  if (const int status = write_settings(folder, computer); status != 0) return status;
  if (auto saved = preferences.save_to_dir(folder); !saved) return failed(saved.error().full_message());
  return 0;
}
