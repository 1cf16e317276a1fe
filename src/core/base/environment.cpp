#include "core/base/environment.h"

#include <cstdlib>
#include <string>

#include "core/base/path_display.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace brindlepot::core {

std::optional<std::filesystem::path> environment_path(std::string_view name) {
#ifdef _WIN32
  // The process environment itself rather than the CRT's copy, which cannot hold a variable that
  // is set but empty; only ERROR_ENVVAR_NOT_FOUND tells unset from empty.
  const std::wstring wide(name.begin(), name.end());
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (length < value.size()) {
      value.resize(length);
      return std::filesystem::path(std::move(value));
    }
    // Too small: `length` is the size needed, terminator included.
    value.resize(length);
  }
#else
  if (const char* value = std::getenv(std::string(name).c_str()); value != nullptr) {
    return std::filesystem::path(value);
  }
  return std::nullopt;
#endif
}

std::optional<std::string> environment_text(std::string_view name) {
  const auto value = environment_path(name);
  if (!value) return std::nullopt;
  return path_text(*value);
}

}  // namespace brindlepot::core
