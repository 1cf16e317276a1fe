#include "core/base/environment.h"

#include <cstdlib>
#include <string>

namespace brindlepot::core {

std::optional<std::filesystem::path> environment_path(std::string_view name) {
#ifdef _WIN32
  const std::wstring wide(name.begin(), name.end());
  if (const wchar_t* value = _wgetenv(wide.c_str()); value != nullptr) return std::filesystem::path(value);
#else
  if (const char* value = std::getenv(std::string(name).c_str()); value != nullptr) {
    return std::filesystem::path(value);
  }
#endif
  return std::nullopt;
}

}  // namespace brindlepot::core
