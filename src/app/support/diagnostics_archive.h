#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "core/base/clock.h"
#include "platform/file_revealer.h"
#include "platform/known_folders.h"

// The diagnostics archive: the system summary and the program's own files of the configuration
// folder as one ZIP, for feedback and for the user to save. The device identity and the trust
// store are never part of it.
namespace brindlepot::app {

inline constexpr std::string_view kDiagnosticsLogTarget = "brindlepot_app::diagnostics";

inline constexpr std::string_view kSystemSummaryEntry = "system-summary.txt";
// The most taken from the end of each file.
inline constexpr std::uint64_t kFeedbackTailLimit = 2'097'152;
inline constexpr std::uint64_t kExportTailLimit = 16'777'216;

inline constexpr std::string_view kNoExportFolderText = "could not find a Desktop, Downloads or home folder";
inline constexpr std::string_view kRevealFailedText = "could not reveal the diagnostics file";

// The archive bytes: "system-summary.txt" holding `summary` whole, then each file of the folder
// that exists, in a fixed order, cut to its last `tail_limit` bytes. The folder is created when
// missing. A file that exists but cannot be opened fails with "could not read <path>" and the
// system's error; a failure to size, seek or read one is the system's error alone.
std::expected<std::string, AppError> build_diagnostics_zip(const std::filesystem::path& config_folder,
                                                           std::string_view summary, std::uint64_t tail_limit);

// "Velnor-diagnostics-YYYY-MM-DD-HHMM.zip" for the UTC minute of `unix_seconds` (0 before 1970).
std::string diagnostics_file_name(std::int64_t unix_seconds);

// The user's folder an exported archive went to.
enum class ExportFolder : std::uint8_t { Desktop, Downloads, Home };

struct ExportedDiagnostics {
  std::filesystem::path file;
  ExportFolder folder = ExportFolder::Desktop;
};

// Builds the archive at the export limit and saves it in the user's Desktop, else Downloads, else
// home folder, named after the clock's wall time; returns the saved file and which folder took
// it. Nothing is written unless the whole archive was built, and the file is replaced atomically.
// A failed write is "could not write <path>" with the system's error.
std::expected<ExportedDiagnostics, AppError> export_diagnostics(std::string_view summary,
                                                                const std::filesystem::path& config_folder,
                                                                const platform::KnownFolders& folders,
                                                                const core::Clock& clock);

// Shows the saved file in the file manager; a failure only leaves a debug record.
void reveal_in_explorer(const std::filesystem::path& file, platform::FileRevealer& revealer);

}  // namespace brindlepot::app
