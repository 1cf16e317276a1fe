#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/http/http_client.h"
#include "app/support/update_error.h"

namespace brindlepot::app {

class UpdateService;

// The largest installer accepted, counted over the bytes received.
inline constexpr std::uint64_t kUpdateDownloadLimit = 419'430'400;
inline constexpr std::size_t kUpdateReadSize = 262'144;
// The installer's name when the URL gives none that is safe to use.
inline constexpr std::string_view kFallbackInstallerName = "velnor-setup.exe";
inline constexpr std::string_view kInstallerArgument = "/S";

// The installer's file name from its URL: the text after the last "/", each "?", "&" and "="
// made "_", then every character but letters, digits, ".", "_" and "-" made "_" and leading
// dots dropped, so no name from outside can reach another folder, a stream or a device. An empty
// result or a device name (CON, NUL.txt, com1, …) gives kFallbackInstallerName.
std::string installer_file_name(std::string_view url);

// Downloads the installer into a new private folder "velnor-update-<pid>-<16 hex digits>" in
// the user's temporary folder, at most `limit` bytes, publishing the percent done through
// `service` while the total is known, and checks its SHA-256 against `digest` (either case, no
// white space). Returns the installer's absolute path; a file that does not match is deleted.
std::expected<std::filesystem::path, UpdateError> download_update(HttpClient& client, std::string_view url,
                                                                  std::string_view digest, const UpdateService& service,
                                                                  std::uint64_t limit = kUpdateDownloadLimit);

// Holds the installer against change, checks its digest again through that hold and starts it
// with the single argument "/S" before letting go, so the file that runs is the file checked.
std::expected<void, UpdateError> launch_installer(const UpdateService& service, const std::filesystem::path& installer,
                                                  std::string_view digest);

// The installation thread's body: download, launch, then Installing or Failed.
void run_update_install(UpdateService service, std::string url, std::string digest);

}  // namespace brindlepot::app
