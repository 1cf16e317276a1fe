#include "core/base/c_file.h"

#include <string>
#include <string_view>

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

}  // namespace brindlepot::core
