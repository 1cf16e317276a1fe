#include "windows/known_folder.h"

#include <memory>
#include <utility>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace brindlepot::windows {
namespace {

// The folder ids, spelled out so the library needs no GUID import library.
constexpr GUID kRoamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr GUID kDesktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr GUID kDownloads = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
constexpr GUID kProfile = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};

struct TaskMemFree {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::expected<std::filesystem::path, std::error_code> known_folder(const GUID& id) {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &raw);
  // The shell may hand back a buffer even on failure; it is ours to free either way.
  const std::unique_ptr<wchar_t, TaskMemFree> owned(raw);
  if (FAILED(result) || raw == nullptr) {
    return std::unexpected(std::error_code(static_cast<int>(result), std::system_category()));
  }
  return std::filesystem::path(raw);
}

std::optional<std::filesystem::path> optional_folder(std::expected<std::filesystem::path, std::error_code> folder) {
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> roaming_app_data_folder() { return known_folder(kRoamingAppData); }

std::expected<std::filesystem::path, std::error_code> desktop_folder() { return known_folder(kDesktop); }

std::expected<std::filesystem::path, std::error_code> downloads_folder() { return known_folder(kDownloads); }

std::expected<std::filesystem::path, std::error_code> profile_folder() { return known_folder(kProfile); }

std::optional<std::filesystem::path> Win32KnownFolders::per_user_config_base() const {
  return optional_folder(roaming_app_data_folder());
}

std::optional<std::filesystem::path> Win32KnownFolders::desktop() const { return optional_folder(desktop_folder()); }

std::optional<std::filesystem::path> Win32KnownFolders::downloads() const { return optional_folder(downloads_folder()); }

std::optional<std::filesystem::path> Win32KnownFolders::home() const { return optional_folder(profile_folder()); }

}  // namespace brindlepot::windows
