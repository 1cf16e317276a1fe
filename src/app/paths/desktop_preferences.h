#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "core/base/serialization_error.h"

namespace brindlepot::app {

// Where the user stands in the first-run wizard and whether the tray notice was confirmed; kept
// in desktop-preferences.json beside the settings because it describes this computer's
// interface, not the sharing.
struct DesktopPreferences {
  static constexpr std::uint64_t kLastSetupStep = 6;

  bool setup_complete = false;
  std::uint64_t setup_step = 0;
  bool tray_explained = false;

  // Never fails: a missing folder or unreadable file gives setup_complete = settings_loaded, an
  // unparsable file all defaults; the step is held to kLastSetupStep, and without loaded
  // settings the wizard starts over. Never creates the folder.
  static DesktopPreferences load(bool settings_loaded);
  static DesktopPreferences load_from_dir(const std::filesystem::path& folder, bool settings_loaded);

  // Creates the folder when needed and replaces the file whole. A folder failure has its own
  // text; a write failure is the bare system error. An existing read-only file is refused and
  // kept.
  std::expected<void, AppError> save() const;
  std::expected<void, AppError> save_to_dir(const std::filesystem::path& folder) const;

  // The file's exact bytes: two-space indent, keys in declared order, no final line break.
  std::string to_json() const;
  // Strict reading of an object (or array in field order); unknown keys are skipped.
  static std::expected<DesktopPreferences, core::SerializationError> from_json(std::string_view text);

  bool operator==(const DesktopPreferences&) const = default;
};

}  // namespace brindlepot::app
