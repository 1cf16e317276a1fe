#include "app/paths/config_folder.h"

#include <system_error>

#include "app/base/os_services.h"
#include "app/paths/file_error_context.h"
#include "core/base/environment.h"

namespace brindlepot::app {
namespace {

using PathResult = std::expected<std::filesystem::path, AppError>;

PathResult file_in(const PathResult& folder, std::string_view name) {
  if (!folder) return std::unexpected(folder.error());
  return join_in_folder(*folder, name);
}

}  // namespace

PathResult resolve_config_dir(const std::optional<std::filesystem::path>& chosen,
                              const PerUserBaseLookup& per_user_base) {
  if (chosen) return *chosen;
  auto base = per_user_base ? per_user_base() : std::nullopt;
  if (!base) return std::unexpected(AppError(std::string(kNoConfigDirText)));
  return join_in_folder(*base, kConfigFolderName);
}

std::optional<std::filesystem::path> config_dir_from_environment() {
  return core::environment_path(kConfigDirVariable);
}

PathResult config_dir() {
  return resolve_config_dir(config_dir_from_environment(),
                            [] { return os_services().known_folders->per_user_config_base(); });
}

PathResult ensure_dir(const std::filesystem::path& folder) {
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Not every standard library reports an existing file of that name, so check the outcome.
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return std::unexpected(file_error(kCouldNotCreate, folder, error));
  return folder;
}

PathResult ensure_config_dir() {
  auto folder = config_dir();
  if (!folder) return folder;
  return ensure_dir(*folder);
}

std::filesystem::path join_in_folder(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

PathResult config_path() { return file_in(ensure_config_dir(), kConfigFileName); }
PathResult config_path(const std::filesystem::path& folder) { return file_in(ensure_dir(folder), kConfigFileName); }
PathResult trusted_peers_path() { return file_in(ensure_config_dir(), kTrustedPeersFileName); }
PathResult trusted_peers_path(const std::filesystem::path& folder) {
  return file_in(ensure_dir(folder), kTrustedPeersFileName);
}
PathResult motion_trace_path() { return file_in(ensure_config_dir(), kMotionTraceFileName); }
PathResult motion_trace_path(const std::filesystem::path& folder) {
  return file_in(ensure_dir(folder), kMotionTraceFileName);
}
PathResult legal_acceptance_path() { return file_in(ensure_config_dir(), kLegalAcceptanceFileName); }
PathResult legal_acceptance_path(const std::filesystem::path& folder) {
  return file_in(ensure_dir(folder), kLegalAcceptanceFileName);
}

PathResult models_dir(const std::filesystem::path& folder) {
  return ensure_dir(join_in_folder(folder, kModelsFolderName));
}

std::string_view model_file_basename(core::DictationQuality model) {
  return model == core::DictationQuality::Accurate ? "ggml-small.bin" : "ggml-base.bin";
}

PathResult model_file_name(const std::filesystem::path& folder, core::DictationQuality model) {
  return file_in(models_dir(folder), model_file_basename(model));
}

}  // namespace brindlepot::app
