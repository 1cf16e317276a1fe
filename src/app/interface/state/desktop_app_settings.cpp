#include <fmt/format.h>

#include <utility>

#include "app/interface/state/desktop_app.h"
#include "app/runtime/runtime_error_message.h"
#include "core/base/kept_file.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

// What a kept settings file's name says about it.
constexpr std::string_view kUnreadableWhy = "unreadable";
// Room for one sentence of the reason in the notice line.
constexpr std::size_t kReasonChars = 160;

// The reason as one sentence of the notice: its first line, cut to a sentence's length, without
// the full stop the notice adds itself.
std::string reason_sentence(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '.' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return core::cut_utf8_chars(text, kReasonChars);
}

bool something_is_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

void DesktopApp::refresh_permissions() {
  permissions_checked_at = clock->now();
  std::vector<platform::PermissionStatus> fresh;
  // The adapter lives only for the probe: a lasting one would hold the hooks' resources.
  if (auto adapter = runtime_parts().make_platform(false)) fresh = (*adapter)->permissions();
  permissions = std::move(fresh);
}

std::expected<void, AppError> DesktopApp::write_settings(const core::Config& config) const {
  auto folder = config_folder();
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = config_path(*folder);
  if (!path) return std::unexpected(std::move(path).error());
  if (auto written = config.save(*path); !written) return std::unexpected(AppError(written.error().message(), written.error()));
  return {};
}

void DesktopApp::load_settings_file(const std::filesystem::path& folder) {
  auto path = config_path(folder);
  if (!path) return;
  auto loaded = core::Config::load(*path);
  if (loaded) {
    settings = std::move(*loaded);
    return;
  }
  // A missing file is a first start; anything else there is the user's and is never overwritten.
  if (!something_is_at(*path)) return;
  const std::string error = loaded.error().message();
  core::log::warn(kGuiLogTarget, "the settings file could not be read; setup starts fresh",
                  {{"path", core::path_display(*path)}, {"error", error}});
  (void)keep_unreadable_settings(*path, reason_sentence(error));
}

std::expected<std::filesystem::path, AppError> DesktopApp::keep_unreadable_settings(const std::filesystem::path& path,
                                                                                    std::string reason) {
  auto kept = core::keep_file_aside(path, kUnreadableWhy, clock->unix_micros() / 1'000'000);
  if (!kept) {
    const std::string error = kept.error().message();
    core::log::warn(kGuiLogTarget, "could not keep the unreadable settings file aside",
                    {{"path", core::path_display(path)}, {"error", error}});
    notice = fmt::format(
        "Velnor could not read its settings file: {}. It could not be moved aside either ({}), so setup will not "
        "replace it.",
        reason, error);
    unreadable_settings = std::move(reason);
    return std::unexpected(
        AppError(fmt::format("could not keep the unreadable settings file {} aside", core::path_display(path)),
                 kept.error()));
  }
  core::log::info(kGuiLogTarget, "kept the unreadable settings file", {{"kept", core::path_display(*kept)}});
  notice = fmt::format("Velnor could not read its settings file: {}. The old file was kept as {}, and setup starts fresh.",
                       reason, core::path_display(*kept));
  unreadable_settings.reset();
  return std::move(*kept);
}

bool DesktopApp::save_settings_and_restart() {
  if (!settings) return false;
  if (auto saved = write_settings(*settings); !saved) {
    notice = runtime_error_message(saved.error());
    return false;
  }
  stop_discovery();
  start_discovery();
  start_runtime();
  notice = std::string(kSettingsSavedNotice);
  return true;
}

}  // namespace brindlepot::app
