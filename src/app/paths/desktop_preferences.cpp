#include "app/paths/desktop_preferences.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "app/paths/config_folder.h"
#include "core/base/atomic_file.h"
#include "core/base/read_whole_file.h"
#include "net/identity/state_json.h"

namespace brindlepot::app {
namespace {

DesktopPreferences settle(DesktopPreferences preferences, bool settings_loaded) {
  if (!settings_loaded) {
    preferences.setup_complete = false;
    preferences.setup_step = 0;
  }
  return preferences;
}

}  // namespace

std::string DesktopPreferences::to_json() const {
  return fmt::format("{{\n  \"setup_complete\": {},\n  \"setup_step\": {},\n  \"tray_explained\": {}\n}}",
                     setup_complete, setup_step, tray_explained);
}

std::expected<DesktopPreferences, core::SerializationError> DesktopPreferences::from_json(std::string_view text) {
  DesktopPreferences read;
  net::StateJsonReader reader(text, /*quote_values=*/true);
  const std::array<net::StateJsonReader::Field, 3> fields = {{
      {"setup_complete", false, [&](net::StateJsonReader& r) { return r.read_bool(read.setup_complete); }},
      {"setup_step", false, [&](net::StateJsonReader& r) { return r.read_u64(read.setup_step); }},
      {"tray_explained", false, [&](net::StateJsonReader& r) { return r.read_bool(read.tray_explained); }},
  }};
  auto parsed = reader.read_record("struct DesktopPreferences", fields);
  if (parsed) parsed = reader.finish();
  if (!parsed) return std::unexpected(core::SerializationError(std::move(parsed.error().description)));
  return read;
}

DesktopPreferences DesktopPreferences::load(bool settings_loaded) {
  const auto folder = config_dir();
  if (!folder) return settle({.setup_complete = settings_loaded}, settings_loaded);
  return load_from_dir(*folder, settings_loaded);
}

DesktopPreferences DesktopPreferences::load_from_dir(const std::filesystem::path& folder, bool settings_loaded) {
  const auto bytes = core::read_whole_file(join_in_folder(folder, kDesktopPreferencesFileName));
  if (!bytes) return settle({.setup_complete = settings_loaded}, settings_loaded);
  auto parsed = from_json(*bytes);
  if (!parsed) return settle({}, settings_loaded);
  parsed->setup_step = std::min(parsed->setup_step, kLastSetupStep);
  return settle(*parsed, settings_loaded);
}

std::expected<void, AppError> DesktopPreferences::save() const {
  const auto folder = config_dir();
  if (!folder) return std::unexpected(folder.error());
  return save_to_dir(*folder);
}

std::expected<void, AppError> DesktopPreferences::save_to_dir(const std::filesystem::path& folder) const {
  if (auto made = ensure_dir(folder); !made) return std::unexpected(made.error());
  // Replaced through a temporary file so a failed save never leaves a half-written record.
  if (auto written = core::atomic_replace_file(join_in_folder(folder, kDesktopPreferencesFileName), to_json());
      !written) {
    return std::unexpected(AppError::io(written.error()));
  }
  return {};
}

}  // namespace brindlepot::app
