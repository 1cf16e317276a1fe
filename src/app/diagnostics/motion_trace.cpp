#include "app/diagnostics/motion_trace.h"

#include <cerrno>
#include <string>
#include <utility>

#include "app/paths/config_folder.h"
#include "app/paths/file_error_context.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

std::error_code errno_code() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

}  // namespace

std::expected<MotionTraceFile, std::error_code> MotionTraceFile::create(const std::filesystem::path& path) {
  errno = 0;
  core::CFile file = core::open_c_file(path, "wb");
  if (!file) return std::unexpected(errno_code());
  // Only ever holds one line: every line is flushed as soon as it is whole.
  std::setvbuf(file.get(), nullptr, _IOFBF, kBufferSize);
  return MotionTraceFile(std::move(file));
}

std::expected<void, std::error_code> MotionTraceFile::write_line(std::string_view line) {
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() || std::fputc('\n', file_.get()) == EOF ||
      std::fflush(file_.get()) != 0) {
    const std::error_code error = errno_code();
    // A failed flush leaves the stream's error flag set; the thread stops anyway.
    std::clearerr(file_.get());
    return std::unexpected(error);
  }
  return {};
}

void MotionTraceFile::flush_quietly() { std::fflush(file_.get()); }

void run_motion_trace_writer(MotionTraceFile file, core::Receiver<TraceMessage> messages) {
  while (std::optional<TraceMessage> message = messages.recv()) {
    std::string line;
    if (const auto* sample = std::get_if<std::unique_ptr<MotionTraceSample>>(&*message)) {
      line = motion_trace_sample_line(**sample);
    } else if (const auto* event = std::get_if<std::unique_ptr<MotionTraceEvent>>(&*message)) {
      line = motion_trace_event_line(**event);
    } else {
      break;
    }
    if (auto written = file.write_line(line); !written) {
      core::log::warn(kMotionTraceLogTarget, kMotionTraceWriterStopped, {{"error", written.error().message()}});
      break;
    }
  }
  file.flush_quietly();
}

std::expected<MotionTraceWriter, AppError> MotionTraceWriter::start(const std::filesystem::path& path,
                                                                    MotionTraceOptions options) {
  if (path.has_parent_path()) {
    if (auto folder = ensure_dir(path.parent_path()); !folder) return std::unexpected(std::move(folder).error());
  }
  auto file = create_error_context(MotionTraceFile::create(path), path);
  if (!file) return std::unexpected(std::move(file).error());
  auto [sender, receiver] = core::make_channel<TraceMessage>();
  // The body must be copyable to travel as a std::function, which a file and a receiver are not.
  auto owned = std::make_shared<std::pair<MotionTraceFile, core::Receiver<TraceMessage>>>(std::move(*file),
                                                                                          std::move(receiver));
  auto thread = options.spawner(std::string(kMotionTraceThreadName), [owned]() mutable {
    auto parts = std::move(owned);
    try {
      run_motion_trace_writer(std::move(parts->first), std::move(parts->second));
    } catch (...) {
      // Diagnostics only: a failure inside must not take the runtime down.
    }
  });
  if (!thread) return std::unexpected(AppError(std::string(kMotionTraceSpawnFailed), thread.error()));
  const core::Clock& clock = options.clock != nullptr ? *options.clock : core::system_clock();
  return MotionTraceWriter(std::move(sender), std::move(*thread), clock);
}

MotionTraceWriter::MotionTraceWriter(MotionTraceWriter&& other) noexcept
    : sender_(std::exchange(other.sender_, std::nullopt)), thread_(std::move(other.thread_)), clock_(other.clock_) {}

MotionTraceWriter& MotionTraceWriter::operator=(MotionTraceWriter&& other) noexcept {
  if (this != &other) {
    stop();
    sender_ = std::exchange(other.sender_, std::nullopt);
    thread_ = std::move(other.thread_);
    clock_ = other.clock_;
  }
  return *this;
}

MotionTraceWriter::~MotionTraceWriter() { stop(); }

std::expected<void, AppError> MotionTraceWriter::record_sample(MotionTraceSample sample) {
  sample.recorded_at_unix_us = core::unix_time_us(*clock_);
  return submit(std::make_unique<MotionTraceSample>(std::move(sample)));
}

std::expected<void, AppError> MotionTraceWriter::record_handoff(const HandoffDiagnostic& diagnostic) {
  return submit(std::make_unique<MotionTraceEvent>(MotionTraceEvent::from_handoff(diagnostic)));
}

std::expected<void, AppError> MotionTraceWriter::submit(TraceMessage message) {
  if (!sender_ || !sender_->send(std::move(message))) {
    return std::unexpected(AppError(std::string(kMotionTraceNotRunning)));
  }
  return {};
}

void MotionTraceWriter::stop() {
  if (sender_) {
    // Queued behind every record already submitted, so those are written first.
    (void)sender_->send(TraceFinish{});
    sender_.reset();
  }
  thread_.join();
}

std::optional<MotionTraceWriter> start_runtime_motion_trace(
    const std::expected<std::filesystem::path, AppError>& path, MotionTraceOptions options) {
  if (!path) return std::nullopt;
  auto writer = MotionTraceWriter::start(*path, std::move(options));
  if (!writer) {
    core::log::warn(kRuntimeLogTarget, kMotionTraceStartWarning, {{"error", writer.error().full_message()}});
    return std::nullopt;
  }
  return std::move(*writer);
}

}  // namespace brindlepot::app
