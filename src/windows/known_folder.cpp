#include "windows/known_folder.h"

#include <memory>
#include <utility>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace brindlepot::windows {
namespace {

// FOLDERID_RoamingAppData, spelled out so the library needs no GUID import library.
constexpr GUID kRoamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};

struct TaskMemFree {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

}  // namespace

std::expected<std::filesystem::path, std::error_code> roaming_app_data_folder() {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(kRoamingAppData, 0, nullptr, &raw);
  // The shell may hand back a buffer even on failure; it is ours to free either way.
  const std::unique_ptr<wchar_t, TaskMemFree> owned(raw);
  if (FAILED(result) || raw == nullptr) {
    return std::unexpected(std::error_code(static_cast<int>(result), std::system_category()));
  }
  return std::filesystem::path(raw);
}

std::optional<std::filesystem::path> Win32KnownFolders::per_user_config_base() const {
  auto folder = roaming_app_data_folder();
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

}  // namespace brindlepot::windows
