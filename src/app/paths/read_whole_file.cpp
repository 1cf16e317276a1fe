#include "app/paths/read_whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace brindlepot::app {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::error_code errno_code(int fallback) {
  return {errno != 0 ? errno : fallback, std::generic_category()};
}

}  // namespace

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  errno = 0;
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
#else
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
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

}  // namespace brindlepot::app
