#include "platform/browser_opener.h"

#include <string>
#include <system_error>

#include "core/base/path_display.h"

namespace brindlepot::platform {

PlatformResult<> XdgBrowserOpener::open(std::string_view url) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(xdg_open_, error)) {
    return std::unexpected(PlatformError::unsupported(core::path_display(xdg_open_) + " is not installed"));
  }
  const std::string arguments[] = {std::string(url)};
  return launcher_.start_detached(xdg_open_, arguments);
}

}  // namespace brindlepot::platform
