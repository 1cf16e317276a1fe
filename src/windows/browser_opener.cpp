#include "windows/browser_opener.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "windows/utf16.h"

namespace brindlepot::windows {

platform::PlatformResult<> Win32BrowserOpener::open(std::string_view url) {
  const std::wstring wide = to_wide(url);
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success as a value above 32 and an error code otherwise.
  const auto code = reinterpret_cast<std::intptr_t>(result);
  if (code <= 32) {
    return std::unexpected(
        platform::PlatformError::os("could not open " + std::string(url) + " (shell error " + std::to_string(code) + ")"));
  }
  return {};
}

}  // namespace brindlepot::windows
