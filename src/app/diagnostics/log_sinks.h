#pragma once

#include <filesystem>
#include <memory>

#include "core/base/log.h"

namespace brindlepot::app {

enum class LogFormat { Text, Json };

// A sink for the logging facade that writes through spdlog to standard error or a file.
// Lines are formatted by the facade's own formatters so every sink writes the same text.
std::shared_ptr<core::log::Sink> make_stderr_sink(LogFormat format, bool colour);
// Appends to `path`; spdlog creates the file and its folder. Throws spdlog::spdlog_ex on failure.
std::shared_ptr<core::log::Sink> make_file_sink(const std::filesystem::path& path, LogFormat format);

}  // namespace brindlepot::app
