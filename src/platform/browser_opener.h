#pragma once

#include <filesystem>
#include <string_view>

#include "platform/platform_error.h"
#include "platform/process_launcher.h"

namespace brindlepot::platform {

// Opens a web address in the user's browser and returns without waiting for it.
class BrowserOpener {
 public:
  virtual ~BrowserOpener() = default;

  virtual PlatformResult<> open(std::string_view url) = 0;
};

// The desktop's own opener, xdg-open, started by its absolute path through the launcher; where
// it is not installed every address is refused as Unsupported.
class XdgBrowserOpener final : public BrowserOpener {
 public:
  // `launcher` must outlive the opener.
  explicit XdgBrowserOpener(ProcessLauncher& launcher, std::filesystem::path xdg_open = "/usr/bin/xdg-open")
      : launcher_(launcher), xdg_open_(std::move(xdg_open)) {}

  PlatformResult<> open(std::string_view url) override;

 private:
  ProcessLauncher& launcher_;
  std::filesystem::path xdg_open_;
};

}  // namespace brindlepot::platform
