#pragma once

#include "platform/private_files.h"

namespace brindlepot::platform {

// Folders made with mode 0700; a hold is a plain descriptor, since POSIX cannot deny others
// access to an open file. Off Windows only.
class PosixPrivateFiles final : public PrivateFiles {
 public:
  PlatformResult<std::filesystem::path> temporary_folder() const override;
  PlatformResult<> create_private_folder(const std::filesystem::path& path) const override;
  PlatformResult<std::unique_ptr<HeldFile>> hold_for_reading(const std::filesystem::path& file) const override;
};

}  // namespace brindlepot::platform
