#include "app/interface/state/desktop_app.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kSetupProgressNotSaved = "Your setup progress could not be saved: ";

}  // namespace

void DesktopApp::save_setup_progress() {
  auto folder = config_folder();
  if (!folder) {
    notice = std::string(kSetupProgressNotSaved) + folder.error().full_message();
    return;
  }
  if (auto saved = preferences.save_to_dir(*folder); !saved) {
    notice = std::string(kSetupProgressNotSaved) + saved.error().full_message();
  }
}

}  // namespace brindlepot::app
