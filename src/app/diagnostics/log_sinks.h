#pragma once

#include <memory>

#include "core/base/c_file.h"
#include "core/base/log.h"

namespace brindlepot::app {

enum class LogFormat { Text, Json };

// A sink for the logging facade that writes through spdlog to standard error or a file.
// Lines are formatted by the facade's own formatters so every sink writes the same text.
std::shared_ptr<core::log::Sink> make_stderr_sink(LogFormat format, bool colour);
// Appends to a file the caller opened (core/base/shared_file.h), so spdlog creates nothing and
// throws nothing; the sink keeps the file open. Text lines never carry colour codes.
std::shared_ptr<core::log::Sink> make_file_sink(core::CFile file, LogFormat format);

}  // namespace brindlepot::app
