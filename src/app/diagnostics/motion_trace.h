#pragma once

#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>

#include "app/base/app_error.h"
#include "app/engine/handoff_diagnostic.h"
#include "app/diagnostics/motion_trace_lines.h"
#include "app/diagnostics/runtime_log.h"
#include "core/base/thread_spawner.h"
#include "core/base/c_file.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/base/named_thread.h"

// velnor-motion-trace.jsonl: a periodic motion sample and every handoff milestone, one JSON line
// each, written on a thread of its own so the runtime's tick never waits for the disk.
namespace brindlepot::app {

inline constexpr std::string_view kMotionTraceThreadName = "velnor-motion-trace";
inline constexpr std::string_view kMotionTraceLogTarget = "brindlepot_app::motion_trace";
inline constexpr std::string_view kMotionTraceWriterStopped = "motion trace writer stopped";
inline constexpr std::string_view kMotionTraceNotRunning = "motion trace writer is not running";
inline constexpr std::string_view kMotionTraceSpawnFailed = "could not start the motion trace writer";

// What the runtime logs about its trace (target kRuntimeLogTarget, all warnings).
inline constexpr std::string_view kMotionTraceStartWarning = "could not start the motion diagnostics trace";
inline constexpr std::string_view kMotionTraceSampleFailureWarning =
    "motion diagnostics trace stopped after a write failure";
inline constexpr std::string_view kMotionTraceHandoffFailureWarning =
    "motion diagnostics trace stopped after a handoff write failure";

// The open trace file. Each line is gathered in one buffer and flushed as soon as it is whole,
// so the file is always current up to its last complete record.
class MotionTraceFile {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  // Creates the file, or empties an existing one.
  static std::expected<MotionTraceFile, std::error_code> create(const std::filesystem::path& path);

  // Writes `line`, a line feed, and flushes.
  std::expected<void, std::error_code> write_line(std::string_view line);
  // A last flush whose failure no one can act on.
  void flush_quietly();

 private:
  explicit MotionTraceFile(core::CFile file) : file_(std::move(file)) {}

  core::CFile file_;
};

// What the runtime hands to the writer thread, in submission order.
struct TraceFinish {};
using TraceMessage =
    std::variant<std::unique_ptr<MotionTraceSample>, std::unique_ptr<MotionTraceEvent>, TraceFinish>;

// The body of velnor-motion-trace: writes each record as it arrives until Finish, a closed
// channel or a failed write (logged once as "motion trace writer stopped"), then closes the file.
void run_motion_trace_writer(MotionTraceFile file, core::Receiver<TraceMessage> messages);

struct MotionTraceOptions {
  // Stamps the samples; must outlive the writer.
  const core::Clock* clock = &core::system_clock();
  core::ThreadSpawner spawner = core::system_thread_spawner();
};

// The runtime's handle of the trace. Submitting never blocks; records reach the file in the order
// they were submitted, and all of them are in it once stop (or the destructor) returns.
class MotionTraceWriter {
 public:
  // Creates the file's folder and the file (emptying an old trace) and starts the thread.
  // Errors: "could not create <folder>", "could not create <file>" (each with the system's
  // reason), "could not start the motion trace writer".
  static std::expected<MotionTraceWriter, AppError> start(const std::filesystem::path& path,
                                                          MotionTraceOptions options = {});

  MotionTraceWriter(MotionTraceWriter&& other) noexcept;
  MotionTraceWriter& operator=(MotionTraceWriter&& other) noexcept;
  MotionTraceWriter(const MotionTraceWriter&) = delete;
  MotionTraceWriter& operator=(const MotionTraceWriter&) = delete;
  ~MotionTraceWriter();

  // Submits `sample` with recorded_at_unix_us set to the current wall-clock time. Fails with
  // "motion trace writer is not running" once the thread has ended.
  std::expected<void, AppError> record_sample(MotionTraceSample sample);
  // Submits the milestone as a handoff line; the same failure.
  std::expected<void, AppError> record_handoff(const HandoffDiagnostic& diagnostic);

  // Lets the thread write what is queued, then waits for it. Idempotent.
  void stop();

 private:
  MotionTraceWriter(core::Sender<TraceMessage> sender, core::NamedThread thread, const core::Clock& clock)
      : sender_(std::move(sender)), thread_(std::move(thread)), clock_(&clock) {}

  std::expected<void, AppError> submit(TraceMessage message);

  std::optional<core::Sender<TraceMessage>> sender_;
  core::NamedThread thread_;
  const core::Clock* clock_;
};

// The runtime's start step for the trace, given the result of motion_trace_path: no trace, and
// nothing logged, when the path could not be made; no trace and the warning "could not start the
// motion diagnostics trace" with the error when the writer could not start. Sharing goes on
// either way.
std::optional<MotionTraceWriter> start_runtime_motion_trace(
    const std::expected<std::filesystem::path, AppError>& path, MotionTraceOptions options = {});

}  // namespace brindlepot::app
