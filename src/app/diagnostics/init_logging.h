#pragma once

#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "app/diagnostics/log_sinks.h"
#include "core/base/log_filter.h"
#include "core/settings/settings_records.h"

// The program's diagnostic log: the filter, the output (text or JSON, standard error or a file
// in the configuration folder) and its installation, once, at start-up.
namespace brindlepot::app {

// Set to a filter ("brindlepot=debug,warn"), it replaces the level from the settings.
inline constexpr std::string_view kLogFilterVariable = "BRINDLEPOT_LOG";
inline constexpr std::string_view kNoColorVariable = "NO_COLOR";
inline constexpr std::string_view kLoggingFailedPrefix = "Velnor could not initialise diagnostic logging: ";
// The cause of a refused log-file path.
inline constexpr std::string_view kLogFileOutsideText = "log files are kept inside the configuration folder";

// What init_logging installs, decided from the settings and the environment.
struct LoggingPlan {
  core::log::LogFilter filter;
  LogFormat format = LogFormat::Text;
  bool colour = false;
  // None: standard error.
  std::optional<std::filesystem::path> file;
};

// The filter from BRINDLEPOT_LOG when it is set, valid Unicode and parses; otherwise
// "brindlepot=<level>,<level>", read leniently.
core::log::LogFilter logging_filter(std::string_view level);

// The plan for `config`; reads BRINDLEPOT_LOG and NO_COLOR, touches no file.
LoggingPlan plan_logging(const core::LoggingConfig& config);

// Where `file` (the settings' `logging.file`) is kept: a relative name inside `config_folder`,
// an absolute path only when it lies inside it. The settings file is writable by the user's
// programs while this one runs elevated, so the log may neither create folders nor append to a
// file elsewhere. A refusal is "could not open the log file <file>" with kLogFileOutsideText as
// its cause.
std::expected<std::filesystem::path, AppError> log_file_location(const std::filesystem::path& config_folder,
                                                                 const std::filesystem::path& file);

// The sink of `plan`. For a file: its location, missing folders inside the configuration folder,
// then the file opened for appending and shared with other programs, never through a link;
// failure is "could not open the log file <path>" with the system's error as the cause.
std::expected<std::shared_ptr<core::log::Sink>, AppError> open_log_sink(
    const LoggingPlan& plan, const std::optional<std::filesystem::path>& config_folder);

// Plans, opens and installs the log for the process. Only the first successful call installs
// anything; later ones still open their output but leave the installed one and report success.
std::expected<void, AppError> init_logging(const core::LoggingConfig& config,
                                           const std::optional<std::filesystem::path>& config_folder);

// The entry point's step: the `logging` table of the settings file in `config_folder` (the
// defaults when there is no folder or the file is missing or unreadable), then init_logging; a
// failure is one line on `err`, kLoggingFailedPrefix and the outermost message, and start-up
// goes on.
void start_logging(const std::optional<std::filesystem::path>& config_folder, std::FILE* err);

}  // namespace brindlepot::app
