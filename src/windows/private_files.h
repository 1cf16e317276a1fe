#pragma once

#include "platform/private_files.h"

namespace brindlepot::windows {

// GetTempPathW; CreateDirectoryW with a protected access list that grants the current user,
// SYSTEM and Administrators only; a hold is CreateFileW sharing with readers only.
class Win32PrivateFiles final : public platform::PrivateFiles {
 public:
  platform::PlatformResult<std::filesystem::path> temporary_folder() const override;
  platform::PlatformResult<> create_private_folder(const std::filesystem::path& path) const override;
  platform::PlatformResult<std::unique_ptr<platform::HeldFile>> hold_for_reading(
      const std::filesystem::path& file) const override;
};

}  // namespace brindlepot::windows
