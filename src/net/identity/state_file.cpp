/*
 * Reads, looks up and replaces small state files, turning system failures into NetError.
 */
#include "net/identity/state_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/base/utf8.h"
#include "net/identity/state_json.h"

namespace brindlepot::net {
namespace {

// unique_ptr does not call its deleter for null, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
  // Windows paths hold wide characters, which fopen does not take.
  return FilePtr(_wfopen(path.c_str(), L"rb"));
#else
  return FilePtr(std::fopen(path.c_str(), "rb"));
#endif
}

}  // namespace

std::expected<void, NetError> atomic_write_file(const std::filesystem::path& target, std::string_view bytes,
                                                const core::AtomicWriteOptions& options) {
  const std::filesystem::path folder = target.parent_path();
  if (folder.empty()) return std::unexpected(NetError::config("state file has no parent directory"));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(NetError(error));
  if (auto replaced = core::atomic_replace_file(target, bytes, options); !replaced) {
    return std::unexpected(NetError(replaced.error()));
  }
  return {};
}

std::expected<bool, NetError> state_file_exists(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested before `error`, because a missing file may set the error code too; in the other order a
  // first start would fail instead of creating the file.
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (error) return std::unexpected(NetError(error));
  return true;
}

std::expected<std::string, NetError> read_state_file(const std::filesystem::path& path) {
  // Cleared so that an old value is not reported as the cause of a failure here.
  errno = 0;
  const FilePtr file = open_for_reading(path);
  if (!file) return std::unexpected(NetError(std::error_code(errno, std::generic_category())));
  std::string text;
  char buffer[8192];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    // A short count means end of file or a read error; ferror below tells them apart. A file of
    // exactly 8192 bytes takes a second, empty read.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get()) != 0) {
    // Reading a folder fails here on POSIX (EISDIR).
    return std::unexpected(NetError(std::error_code(errno != 0 ? errno : EIO, std::generic_category())));
  }
  if (!core::is_valid_utf8(text)) {
    return std::unexpected(NetError::io(std::make_error_code(std::errc::illegal_byte_sequence),
                                        "stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace brindlepot::net
