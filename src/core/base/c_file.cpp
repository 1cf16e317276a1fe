#include "core/base/c_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brindlepot::core {
namespace {

std::error_code errno_code(int fallback) {
  return {errno != 0 ? errno : fallback, std::generic_category()};
}

std::expected<std::uint64_t, std::error_code> file_length(std::FILE* file) {
  errno = 0;
#ifdef _WIN32
  struct _stat64 status {};
  if (_fstat64(_fileno(file), &status) != 0) return std::unexpected(errno_code(EIO));
#else
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0) return std::unexpected(errno_code(EIO));
#endif
  return static_cast<std::uint64_t>(std::max<decltype(status.st_size)>(status.st_size, 0));
}

std::expected<void, std::error_code> seek_to(std::FILE* file, std::uint64_t offset) {
  errno = 0;
#ifdef _WIN32
  const int result = _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
  const int result = ::fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
  if (result != 0) return std::unexpected(errno_code(EINVAL));
  return {};
}

}  // namespace

CFile open_c_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::string_view narrow(mode);
  const std::wstring wide_mode(narrow.begin(), narrow.end());
  return CFile(_wfopen(path.c_str(), wide_mode.c_str()));
#else
  return CFile(std::fopen(path.c_str(), mode));
#endif
}

std::expected<std::string, std::error_code> read_c_file_tail(std::FILE* file, std::uint64_t limit) {
  const auto length = file_length(file);
  if (!length) return std::unexpected(length.error());
  if (*length > limit) {
    if (auto moved = seek_to(file, *length - limit); !moved) return std::unexpected(moved.error());
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(*length, limit)));
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - bytes.size()));
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, wanted, file);
    bytes.append(buffer, got);
    if (got < wanted) {
      if (std::ferror(file) != 0) return std::unexpected(errno_code(EIO));
      break;
    }
  }
  return bytes;
}

std::expected<void, std::error_code> flush_c_file_to_disk(std::FILE* file) {
  if (std::fflush(file) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
#ifdef _WIN32
  const int result = _commit(_fileno(file));
#else
  const int result = ::fsync(fileno(file));
#endif
  if (result != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

}  // namespace brindlepot::core
