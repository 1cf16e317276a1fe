#include "app/diagnostics/log_sinks.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace brindlepot::app {
namespace {

// Writes each formatted line in one piece to an open stream; a failed write is dropped, never
// thrown, since nothing could report it.
class OpenFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit OpenFileSink(core::CFile file) : file_(std::move(file)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    std::fwrite(line.data(), 1, line.size(), file_.get());
  }
  void flush_() override { std::fflush(file_.get()); }

 private:
  core::CFile file_;
};

class SpdlogSink final : public core::log::Sink {
 public:
  SpdlogSink(std::shared_ptr<spdlog::sinks::sink> sink, LogFormat format, bool colour)
      : logger_("velnor", std::move(sink)), format_(format), colour_(colour) {
    // The facade has formatted the whole line already. Lines end in "\n" on every system, not
    // spdlog's "\r\n" on Windows: the file holds JSON lines.
    logger_.set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
    logger_.set_level(spdlog::level::trace);
  }

  void write(const core::log::Event& event) override {
    const std::string line =
        format_ == LogFormat::Json ? core::log::format_json(event) : core::log::format_text(event, colour_);
    logger_.log(spdlog::level::info, line);
    if (event.level >= core::log::Level::Warn) logger_.flush();
  }

  void flush() override { logger_.flush(); }

 private:
  spdlog::logger logger_;
  LogFormat format_;
  bool colour_;
};

}  // namespace

std::shared_ptr<core::log::Sink> make_stderr_sink(LogFormat format, bool colour) {
  return std::make_shared<SpdlogSink>(std::make_shared<spdlog::sinks::stderr_sink_mt>(), format, colour);
}

std::shared_ptr<core::log::Sink> make_file_sink(core::CFile file, LogFormat format) {
  return std::make_shared<SpdlogSink>(std::make_shared<OpenFileSink>(std::move(file)), format, false);
}

}  // namespace brindlepot::app
