#include "core/base/shared_file.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brindlepot::core {
namespace {

#ifdef _WIN32
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

std::expected<CFile, std::error_code> open_shared(const std::filesystem::path& path, DWORD access, DWORD disposition,
                                                  LastComponentLink link, int crt_flags, const char* mode) {
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (link == LastComponentLink::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
  if (link == LastComponentLink::Refuse) {
    // With FILE_FLAG_OPEN_REPARSE_POINT the handle is the link itself; refuse it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) == 0) {
      const std::error_code error = last_error();
      CloseHandle(handle);
      return std::unexpected(error);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      CloseHandle(handle);
      return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
    }
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crt_flags | _O_BINARY | _O_NOINHERIT);
  if (descriptor == -1) {
    CloseHandle(handle);
    return std::unexpected(std::make_error_code(std::errc::too_many_files_open));
  }
  std::FILE* file = _fdopen(descriptor, mode);
  if (file == nullptr) {
    const std::error_code error(errno, std::generic_category());
    _close(descriptor);
    return std::unexpected(error);
  }
  return CFile(file);
}
#else
std::expected<CFile, std::error_code> open_shared(const std::filesystem::path& path, int flags, const char* mode) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (descriptor == -1) return std::unexpected(std::error_code(errno, std::generic_category()));
  std::FILE* file = ::fdopen(descriptor, mode);
  if (file == nullptr) {
    const std::error_code error(errno, std::generic_category());
    ::close(descriptor);
    return std::unexpected(error);
  }
  return CFile(file);
}
#endif

}  // namespace

std::expected<CFile, std::error_code> open_shared_append(const std::filesystem::path& path, LastComponentLink link) {
#ifdef _WIN32
  return open_shared(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, link, _O_APPEND | _O_WRONLY, "ab");
#else
  const int nofollow = link == LastComponentLink::Refuse ? O_NOFOLLOW : 0;
  return open_shared(path, O_WRONLY | O_APPEND | O_CREAT | nofollow, "ab");
#endif
}

std::expected<CFile, std::error_code> open_shared_read(const std::filesystem::path& path) {
#ifdef _WIN32
  return open_shared(path, GENERIC_READ, OPEN_EXISTING, LastComponentLink::Follow, _O_RDONLY, "rb");
#else
  return open_shared(path, O_RDONLY, "rb");
#endif
}

bool is_not_found(const std::error_code& error) {
  if (error.category() == std::generic_category()) return error.value() == ENOENT;
#ifdef _WIN32
  if (error.category() == std::system_category()) {
    switch (error.value()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
        return true;
      default:
        return false;
    }
  }
  return false;
#else
  return error == std::errc::no_such_file_or_directory;
#endif
}

}  // namespace brindlepot::core
