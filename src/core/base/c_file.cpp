#include "core/base/c_file.h"

#include <cerrno>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brindlepot::core {

CFile open_c_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::string_view narrow(mode);
  const std::wstring wide_mode(narrow.begin(), narrow.end());
  return CFile(_wfopen(path.c_str(), wide_mode.c_str()));
#else
  return CFile(std::fopen(path.c_str(), mode));
#endif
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
