#include "core/base/kept_file.h"

#include <fmt/format.h>

#include "core/base/unix_time.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#endif

namespace brindlepot::core {
namespace {

// The most names tried before giving up; far beyond any real number of kept copies a second.
constexpr int kMaxKeptNames = 1000;

// Renames without replacing: an existing `to` gives file_exists, whatever the file system.
std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
  // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
  return {static_cast<int>(error), std::system_category()};
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
  // A file system without the no-replace rename: a check first, then the plain rename.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
    return std::make_error_code(std::errc::file_exists);
  }
  std::filesystem::rename(from, to, error);
  return error;
#endif
}

}  // namespace

std::string kept_file_suffix(std::string_view why, std::int64_t unix_seconds) {
  const UtcTime utc = utc_time(unix_seconds);
  return fmt::format(".{}-{:04}{:02}{:02}T{:02}{:02}{:02}Z", why, utc.year, utc.month, utc.day, utc.hour, utc.minute,
                     utc.second);
}

std::expected<std::filesystem::path, std::error_code> keep_file_aside(const std::filesystem::path& path,
                                                                      std::string_view why,
                                                                      std::int64_t unix_seconds) {
  const std::string suffix = kept_file_suffix(why, unix_seconds);
  std::error_code error;
  for (int n = 1; n <= kMaxKeptNames; ++n) {
    // Appended to the native name, so a name the narrow encoding cannot hold stays as it is.
    std::filesystem::path kept = path;
    kept += n == 1 ? suffix : fmt::format("{}-{}", suffix, n);
    error = rename_without_replacing(path, kept);
    if (!error) return kept;
    if (error != std::errc::file_exists) return std::unexpected(error);
  }
  return std::unexpected(error);
}

}  // namespace brindlepot::core
