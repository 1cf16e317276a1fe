#include "core/base/read_whole_file.h"

#include <cerrno>
#include <cstdio>

#include "core/base/c_file.h"

namespace brindlepot::core {
namespace {

std::error_code errno_code(int fallback) {
  return {errno != 0 ? errno : fallback, std::generic_category()};
}

}  // namespace

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  errno = 0;
  const core::CFile file = core::open_c_file(path, "rb");
  if (!file) return std::unexpected(errno_code(EIO));
  std::string bytes;
  char buffer[8192];
  for (;;) {
    errno = 0;
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    if (n == sizeof buffer) continue;
    if (std::ferror(file.get())) return std::unexpected(errno_code(EIO));
    return bytes;
  }
}

}  // namespace brindlepot::core
