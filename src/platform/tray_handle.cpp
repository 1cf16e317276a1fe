#include "platform/tray_handle.h"

namespace brindlepot::platform {

std::string TrayStartError::message() const {
  switch (kind_) {
    case Kind::ThreadRefused:
      return detail_;
    case Kind::WindowNotCreated:
      return "Could not create the tray window";
    case Kind::IconNotLoaded:
      return "Could not load the tray icon";
    case Kind::IconNotAdded:
      return "Windows could not add the tray icon; keep the window open";
    case Kind::NoReport:
      return "Windows tray did not start; keep the window open";
  }
  return {};
}

}  // namespace brindlepot::platform
