#pragma once

#include <filesystem>

#include "platform/platform_error.h"

namespace brindlepot::platform {

// Shows a file to the user in the system's file manager, selected. Starts the file manager and
// returns without waiting for it.
class FileRevealer {
 public:
  virtual ~FileRevealer() = default;

  virtual PlatformResult<> reveal(const std::filesystem::path& file) = 0;
};

// Where the program knows no file manager: every reveal is refused as Unsupported.
class NoFileRevealer final : public FileRevealer {
 public:
  PlatformResult<> reveal(const std::filesystem::path& file) override;
};

}  // namespace brindlepot::platform
