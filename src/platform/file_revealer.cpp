#include "platform/file_revealer.h"

namespace brindlepot::platform {

PlatformResult<> NoFileRevealer::reveal(const std::filesystem::path&) {
  return std::unexpected(PlatformError::unsupported("this system has no file manager to reveal files in"));
}

}  // namespace brindlepot::platform
