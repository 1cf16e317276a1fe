#pragma once

#include <string_view>

#include "platform/browser_opener.h"

namespace brindlepot::windows {

// Hands the address to the shell (ShellExecuteW "open"), which starts the user's default browser.
class Win32BrowserOpener final : public platform::BrowserOpener {
 public:
  platform::PlatformResult<> open(std::string_view url) override;
};

}  // namespace brindlepot::windows
