#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/base/app_error.h"
#include "core/settings/dictation_quality.h"

// The per-user configuration folder and the paths of the files kept there. Nothing is cached:
// each call looks the folder up again, so a change of BRINDLEPOT_CONFIG_DIR counts at the next
// call. Every path function has a form that takes the folder, for callers that were handed one.
namespace brindlepot::app {

inline constexpr std::string_view kConfigDirVariable = "BRINDLEPOT_CONFIG_DIR";
inline constexpr std::string_view kConfigFolderName = "BrindlePot";

inline constexpr std::string_view kConfigFileName = "brindlepot.toml";
inline constexpr std::string_view kTrustedPeersFileName = "trusted_peers.json";
inline constexpr std::string_view kMotionTraceFileName = "velnor-motion-trace.jsonl";
inline constexpr std::string_view kLegalAcceptanceFileName = "legal-acceptance.json";
inline constexpr std::string_view kDesktopPreferencesFileName = "desktop-preferences.json";
inline constexpr std::string_view kIdentityFileName = "identity.json";
inline constexpr std::string_view kModelsFolderName = "models";

inline constexpr std::string_view kNoConfigDirText =
    "could not determine a per-user configuration directory; set BRINDLEPOT_CONFIG_DIR to choose one "
    "explicitly";

using PerUserBaseLookup = std::function<std::optional<std::filesystem::path>()>;

// The folder: `chosen` (the variable's value) exactly as given when present — relative stays
// relative, empty stays empty; otherwise the per-user base joined with "BrindlePot", which is
// only asked for then. No base: kNoConfigDirText, without a cause. Touches no file.
std::expected<std::filesystem::path, AppError> resolve_config_dir(
    const std::optional<std::filesystem::path>& chosen, const PerUserBaseLookup& per_user_base);

// The value of BRINDLEPOT_CONFIG_DIR when it is set (even empty).
std::optional<std::filesystem::path> config_dir_from_environment();

// resolve_config_dir with the environment and the system's per-user folder.
std::expected<std::filesystem::path, AppError> config_dir();

// Creates `folder` with every missing parent (an existing folder is fine; an empty path means
// the working folder and needs nothing) and returns it; failure: "could not create <folder>"
// with the system's reason as the cause. Parents made before a failure stay.
std::expected<std::filesystem::path, AppError> ensure_dir(const std::filesystem::path& folder);

// config_dir, then ensure_dir.
std::expected<std::filesystem::path, AppError> ensure_config_dir();

// `name` as one more component of `folder`; a bare name when the folder is empty.
std::filesystem::path join_in_folder(const std::filesystem::path& folder, std::string_view name);

// Each creates the folder (ensure_dir) and joins its file's name. Without a folder they use
// ensure_config_dir, so merely asking for a path creates the configuration folder.
std::expected<std::filesystem::path, AppError> config_path();
std::expected<std::filesystem::path, AppError> config_path(const std::filesystem::path& folder);
std::expected<std::filesystem::path, AppError> trusted_peers_path();
std::expected<std::filesystem::path, AppError> trusted_peers_path(const std::filesystem::path& folder);
std::expected<std::filesystem::path, AppError> motion_trace_path();
std::expected<std::filesystem::path, AppError> motion_trace_path(const std::filesystem::path& folder);
std::expected<std::filesystem::path, AppError> legal_acceptance_path();
std::expected<std::filesystem::path, AppError> legal_acceptance_path(const std::filesystem::path& folder);

// The speech models' folder inside the configuration folder, created with its parents.
std::expected<std::filesystem::path, AppError> models_dir(const std::filesystem::path& folder);
// "ggml-base.bin" for Balanced, "ggml-small.bin" for Accurate.
std::string_view model_file_basename(core::DictationQuality model);
// The model's file in models_dir(folder).
std::expected<std::filesystem::path, AppError> model_file_name(const std::filesystem::path& folder,
                                                               core::DictationQuality model);

}  // namespace brindlepot::app
