#include "core/base/atomic_file.h"

#include <atomic>
#include <cstdint>

#include <fmt/format.h>

#include "core/base/process_id.h"
#include "core/base/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace brindlepot::core {
namespace {

std::atomic<std::uint64_t> g_temp_counter{0};

std::error_code last_error() {
#ifdef _WIN32
  return {static_cast<int>(GetLastError()), std::system_category()};
#else
  return {errno, std::generic_category()};
#endif
}

// A read-only file is refused by our own check rather than left to the system, since not every
// Windows (Wine, for one) refuses to replace it; the same error then comes on every system.
bool is_read_only_file(const std::filesystem::path& target) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
  struct stat existing {};
  // The owner's write bit stands in for the read-only attribute; it holds even for root.
  return ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
         ((existing.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0);
#endif
}

#ifdef _WIN32
std::expected<void, std::error_code> write_and_replace(const std::filesystem::path& temp,
                                                       const std::filesystem::path& target,
                                                       std::string_view bytes, const AtomicWriteOptions&) {
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
  std::size_t written = 0;
  bool ok = true;
  while (ok && written < bytes.size()) {
    DWORD chunk = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    ok = WriteFile(file, bytes.data() + written, want, &chunk, nullptr) != 0;
    written += chunk;
  }
  ok = ok && FlushFileBuffers(file) != 0;
  std::error_code error = ok ? std::error_code{} : last_error();
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(temp.c_str());
    return std::unexpected(error);
  }
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = last_error();
    DeleteFileW(temp.c_str());
    return std::unexpected(error);
  }
  return {};
}
#else
// The rename changes the folder, not the file: until the folder's entries reach the disk a power
// cut may bring back the old entry, or none. A file system that cannot flush a folder says
// EINVAL; there is nothing more to do on it.
std::expected<void, std::error_code> flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  int result = ::fsync(fd);
  const auto error = last_error();
  ::close(fd);
  if (result != 0 && error != std::errc::invalid_argument) return std::unexpected(error);
  return {};
}

std::expected<void, std::error_code> write_and_replace(const std::filesystem::path& temp,
                                                       const std::filesystem::path& target,
                                                       std::string_view bytes, const AtomicWriteOptions& options) {
  const mode_t mode = options.posix_mode ? static_cast<mode_t>(*options.posix_mode) : 0666;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(last_error());
  auto fail = [&](std::error_code error) -> std::expected<void, std::error_code> {
    ::unlink(temp.c_str());
    return std::unexpected(error);
  };
  // The umask may have narrowed the mode; an explicit mode is meant exactly.
  if (options.posix_mode && ::fchmod(fd, mode) != 0) {
    const auto error = last_error();
    ::close(fd);
    return fail(error);
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto error = last_error();
      ::close(fd);
      return fail(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const auto error = last_error();
    ::close(fd);
    return fail(error);
  }
  if (::close(fd) != 0) return fail(last_error());
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(last_error());
  return flush_folder(temp.parent_path());
}
#endif

}  // namespace

std::string atomic_temp_name(const std::filesystem::path& target) {
  std::string name = "brindlepot-state";
  if (target.has_filename()) {
#ifdef _WIN32
    const std::filesystem::path file_name = target.filename();
    const std::wstring& wide = file_name.native();
    bool unpaired = false;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const wchar_t c = wide[i];
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
          ++i;
        } else {
          unpaired = true;
        }
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        unpaired = true;
      }
    }
    if (!unpaired) {
      const auto u8 = file_name.u8string();
      name.assign(reinterpret_cast<const char*>(u8.data()), u8.size());
    }
#else
    const std::filesystem::path file_name = target.filename();
    if (is_valid_utf8(file_name.native())) name = file_name.native();
#endif
  }
  const std::uint64_t counter = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
  return fmt::format(".{}.{}.{}.tmp", name, current_process_id(), counter);
}

std::expected<void, std::error_code> atomic_replace_file(const std::filesystem::path& target, std::string_view bytes,
                                                         const AtomicWriteOptions& options) {
  if (is_read_only_file(target)) return std::unexpected(std::make_error_code(std::errc::permission_denied));
  const std::filesystem::path folder = target.parent_path();
  const std::string temp_name = atomic_temp_name(target);
  const std::filesystem::path temp =
      folder.empty() ? std::filesystem::path(std::u8string(temp_name.begin(), temp_name.end()))
                     : folder / std::u8string(temp_name.begin(), temp_name.end());
  return write_and_replace(temp, target, bytes, options);
}

}  // namespace brindlepot::core
