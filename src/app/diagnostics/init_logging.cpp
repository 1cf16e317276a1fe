#include "app/diagnostics/init_logging.h"

#include <atomic>
#include <string>
#include <system_error>

#include "app/paths/config_folder.h"
#include "app/paths/file_error_context.h"
#include "core/base/environment.h"
#include "core/base/path_containment.h"
#include "core/base/path_display.h"
#include "core/base/shared_file.h"
#include "core/settings/config.h"

namespace brindlepot::app {
namespace {

class LogFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "brindlepot.log_file"; }
  std::string message(int) const override { return std::string(kLogFileOutsideText); }
};

const std::error_category& log_file_category() {
  static const LogFileCategory category;
  return category;
}

std::error_code outside_config_folder() { return {1, log_file_category()}; }

}  // namespace

core::log::LogFilter logging_filter(std::string_view level) {
  if (const auto text = core::environment_text(kLogFilterVariable)) {
    if (auto filter = core::log::LogFilter::parse(*text)) return std::move(*filter);
  }
  return core::log::LogFilter::parse_lenient("brindlepot=" + std::string(level) + "," + std::string(level));
}

LoggingPlan plan_logging(const core::LoggingConfig& config) {
  LoggingPlan plan{logging_filter(config.level), config.json ? LogFormat::Json : LogFormat::Text, false, config.file};
  if (plan.format == LogFormat::Text && !plan.file) {
    const auto no_color = core::environment_text(kNoColorVariable);
    plan.colour = !no_color || no_color->empty();
  }
  return plan;
}

std::expected<std::filesystem::path, AppError> log_file_location(const std::filesystem::path& config_folder,
                                                                 const std::filesystem::path& file) {
  const bool rooted = file.has_root_name() || file.has_root_directory();
  const std::filesystem::path location = rooted ? file : config_folder / file;
  if ((rooted && !file.is_absolute()) || !core::lies_inside(config_folder, location)) {
    return log_file_error_context(std::expected<std::filesystem::path, std::error_code>(
                                      std::unexpected(outside_config_folder())),
                                  file);
  }
  return location;
}

std::expected<std::shared_ptr<core::log::Sink>, AppError> open_log_sink(
    const LoggingPlan& plan, const std::optional<std::filesystem::path>& config_folder) {
  if (!plan.file) return make_stderr_sink(plan.format, plan.colour);
  if (!config_folder) {
    return log_file_error_context(std::expected<std::shared_ptr<core::log::Sink>, std::error_code>(
                                      std::unexpected(outside_config_folder())),
                                  *plan.file);
  }
  auto location = log_file_location(*config_folder, *plan.file);
  if (!location) return std::unexpected(std::move(location).error());
  // Only folders inside the configuration folder are made here; a failure shows in the open.
  std::error_code ignored;
  std::filesystem::create_directories(location->parent_path(), ignored);
  auto file = log_file_error_context(core::open_shared_append(*location, core::LastComponentLink::Refuse), *location);
  if (!file) return std::unexpected(std::move(file).error());
  return make_file_sink(std::move(*file), plan.format);
}

std::expected<void, AppError> init_logging(const core::LoggingConfig& config,
                                           const std::optional<std::filesystem::path>& config_folder) {
  static std::atomic<bool> installed{false};
  LoggingPlan plan = plan_logging(config);
  auto sink = open_log_sink(plan, config_folder);
  if (!sink) return std::unexpected(std::move(sink).error());
  if (installed.exchange(true)) return {};
  core::log::set_filter(std::move(plan.filter));
  core::log::set_sink(std::move(*sink));
  return {};
}

void start_logging(const std::optional<std::filesystem::path>& config_folder, std::FILE* err) {
  core::LoggingConfig config;
  if (config_folder) {
    if (auto settings = core::Config::load(join_in_folder(*config_folder, kConfigFileName))) {
      config = std::move(settings->logging);
    }
  }
  if (auto installed = init_logging(config, config_folder); !installed) {
    const std::string line = std::string(kLoggingFailedPrefix) + installed.error().message() + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
    std::fflush(err);
  }
}

}  // namespace brindlepot::app
