#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace brindlepot::windows {

// The current user's roaming application-data folder (FOLDERID_RoamingAppData), as the shell
// reports it; the failure is the shell's HRESULT. Asked afresh on every call.
std::expected<std::filesystem::path, std::error_code> roaming_app_data_folder();

}  // namespace brindlepot::windows
