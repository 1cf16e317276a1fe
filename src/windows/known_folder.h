#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/known_folders.h"

namespace brindlepot::windows {

// The current user's roaming application-data folder (FOLDERID_RoamingAppData), as the shell
// reports it; the failure is the shell's HRESULT. Asked afresh on every call.
std::expected<std::filesystem::path, std::error_code> roaming_app_data_folder();

// The current user's Desktop (FOLDERID_Desktop), Downloads (FOLDERID_Downloads) and profile
// (FOLDERID_Profile) folders, likewise.
std::expected<std::filesystem::path, std::error_code> desktop_folder();
std::expected<std::filesystem::path, std::error_code> downloads_folder();
std::expected<std::filesystem::path, std::error_code> profile_folder();

// The known folders of Windows: the per-user base is the roaming application-data folder.
class Win32KnownFolders final : public platform::KnownFolders {
 public:
  std::optional<std::filesystem::path> per_user_config_base() const override;
  std::optional<std::filesystem::path> desktop() const override;
  std::optional<std::filesystem::path> downloads() const override;
  std::optional<std::filesystem::path> home() const override;
};

}  // namespace brindlepot::windows
