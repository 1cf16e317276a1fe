#include "platform/posix_private_files.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brindlepot::platform {
namespace {

PlatformError os_error(int error) {
  return PlatformError::os(std::error_code(error, std::generic_category()).message());
}

class PosixHeldFile final : public HeldFile {
 public:
  explicit PosixHeldFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixHeldFile() override { ::close(descriptor_); }
  PosixHeldFile(const PosixHeldFile&) = delete;
  PosixHeldFile& operator=(const PosixHeldFile&) = delete;

  PlatformResult<std::size_t> read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return std::unexpected(os_error(errno));
    }
  }

 private:
  int descriptor_;
};

}  // namespace

PlatformResult<std::filesystem::path> PosixPrivateFiles::temporary_folder() const {
  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(PlatformError::os(error.message()));
  return folder;
}

PlatformResult<> PosixPrivateFiles::create_private_folder(const std::filesystem::path& path) const {
  // mkdir never follows a link in the last component and fails on anything already there.
  if (::mkdir(path.c_str(), 0700) != 0) return std::unexpected(os_error(errno));
  return {};
}

PlatformResult<std::unique_ptr<HeldFile>> PosixPrivateFiles::hold_for_reading(const std::filesystem::path& file) const {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return std::unexpected(os_error(errno));
  return std::make_unique<PosixHeldFile>(descriptor);
}

}  // namespace brindlepot::platform

#endif
