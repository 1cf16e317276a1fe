/*
 * Runs the motion trace writer against real files in a temporary folder, with a fake clock for the
 * sample stamps. start() creates folders, empties the file and launches a named thread;
 * record_handoff and record_sample hand lines to that thread, and stop() or the destructor waits
 * until they are written. Tests that read the file while the writer runs therefore poll with
 * eventually, and those that read after a stop do not. The failure tests cover a path that cannot
 * be made, a refused thread and a disk that takes no data.
 */
#include "app/diagnostics/motion_trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/paths/config_folder.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// Splits at line feeds and marks an unfinished last line, so that a record cut short cannot pass
// for a whole one. For example, "a\nb" gives "a" and "b<no line feed>", and empty text gives no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line feed>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

using test::eventually;

// The sequence number is also added to the timestamp, so two milestones differ in two places and a
// mixed-up order shows in the text.
HandoffDiagnostic milestone(std::uint64_t sequence) {
  HandoffDiagnostic d;
  d.sequence = sequence;
  d.recorded_at_unix_us = 1'700'000'000'000'000 + sequence;
  d.direction = HandoffDirection::Inbound;
  d.phase = HandoffPhase::FirstLocalMotion;
  return d;
}

// Stands in for a system that is out of threads: the body is dropped without being run and the
// caller gets the error code.
core::ThreadSpawner refusing_spawner() {
  return [](std::string, std::move_only_function<void()>) {
    return std::expected<core::NamedThread, std::error_code>(
        std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again)));
  };
}

class MotionTraceWriterTest : public ::testing::Test {
 protected:
  std::filesystem::path trace_path() const { return dir_ / "velnor-motion-trace.jsonl"; }
  // The writer gets a plain pointer to the fixture's clock. Each test holds its writer in a local
  // variable, which is gone before the fixture's members are destroyed.
  MotionTraceOptions options() const { return {.clock = &clock_}; }

  test::TempDir dir_;
  test::FakeClock clock_{1'700'000'000'000'000};
};

TEST_F(MotionTraceWriterTest, StartEmptiesTheOldTraceAndEachLineIsOnDiskAtOnce) {
  test::write_file(trace_path(), "{\"schema\":1,\"old\":true}\n");
  auto writer = MotionTraceWriter::start(trace_path(), options());
  ASSERT_TRUE(writer) << writer.error().full_message();
  // Nothing has been recorded yet, so the empty file can only come from start() itself.
  EXPECT_EQ(test::read_file(trace_path()), "");

  ASSERT_TRUE(writer->record_handoff(milestone(3)));
  const std::string first = motion_trace_event_line(MotionTraceEvent::from_handoff(milestone(3))) + "\n";
  // Still running: only the flush after each line can have put it there.
  ASSERT_TRUE(eventually([&] { return test::read_file(trace_path()) == first; }));

  ASSERT_TRUE(writer->record_handoff(milestone(4)));
  ASSERT_TRUE(eventually([&] { return lines_of(test::read_file(trace_path())).size() == 2; }));
}

TEST_F(MotionTraceWriterTest, SamplesAreStampedWithTheWallClock) {
  auto writer = MotionTraceWriter::start(trace_path(), options());
  ASSERT_TRUE(writer);
  MotionTraceSample sample;
  // Handoff events keep the time they were recorded with, but a sample's time is set when it is
  // submitted.
  sample.recorded_at_unix_us = 99;  // replaced by the writer's own stamp
  sample.connection = "connected";
  clock_.set_unix_micros(1'700'000'000'654'321);
  ASSERT_TRUE(writer->record_sample(sample));
  // The stamp is unsigned in the trace, so a time before 1970 is written as 0 instead of wrapping
  // to a huge number.
  clock_.set_unix_micros(-5);  // a clock set before 1970
  ASSERT_TRUE(writer->record_sample(sample));
  // Both lines must be in the file before it is read, and stop() returns only after that.
  writer->stop();

  const auto lines = lines_of(test::read_file(trace_path()));
  ASSERT_EQ(lines.size(), 2U);
  sample.recorded_at_unix_us = 1'700'000'000'654'321;
  EXPECT_EQ(lines[0], motion_trace_sample_line(sample));
  // rfind with position 0 can match only at the start of the line, so this is a prefix test.
  EXPECT_EQ(lines[1].rfind(R"({"schema":1,"recorded_at_unix_us":0,)", 0), 0U) << lines[1];
}

TEST_F(MotionTraceWriterTest, EverythingSubmittedIsWrittenInOrderBeforeStopReturns) {
  std::vector<std::string> expected;
  {
    auto writer = MotionTraceWriter::start(trace_path(), options());
    ASSERT_TRUE(writer);
    for (std::uint64_t i = 0; i < 500; ++i) {
      // Mixes a sample in before every fiftieth milestone, at 0, 50 and so on to 450. That makes
      // 510 lines and shows that both kinds share one order.
      if (i % 50 == 0) {
        MotionTraceSample sample;
        sample.connection = "connected";
        // The fake clock stands still here, so this value equals the stamp the writer will put in
        // and the expected line can be built beforehand.
        sample.recorded_at_unix_us = core::unix_time_us(clock_);
        ASSERT_TRUE(writer->record_sample(sample));
        expected.push_back(motion_trace_sample_line(sample));
      }
      ASSERT_TRUE(writer->record_handoff(milestone(i)));
      expected.push_back(motion_trace_event_line(MotionTraceEvent::from_handoff(milestone(i))));
    }
  }  // the destructor stops the writer
  EXPECT_EQ(lines_of(test::read_file(trace_path())), expected);
}

TEST_F(MotionTraceWriterTest, SubmittingAfterStopFails) {
  auto writer = MotionTraceWriter::start(trace_path(), options());
  ASSERT_TRUE(writer);
  writer->stop();
  // A second stop() must do nothing, since the destructor will stop the writer yet again.
  writer->stop();
  const auto refused = writer->record_handoff(milestone(1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "motion trace writer is not running");
  EXPECT_FALSE(writer->record_sample({}));
}

TEST_F(MotionTraceWriterTest, CreatesMissingFolders) {
  const auto nested = dir_ / "a" / "b" / "velnor-motion-trace.jsonl";
  auto writer = MotionTraceWriter::start(nested, options());
  ASSERT_TRUE(writer) << writer.error().full_message();
  EXPECT_TRUE(std::filesystem::is_regular_file(nested));
}

TEST_F(MotionTraceWriterTest, StartFailuresNameWhatCouldNotBeMade) {
  test::write_file(dir_ / "plain-file", "x");
  std::filesystem::create_directory(dir_ / "taken");
  struct Case {
    std::filesystem::path path;
    std::string text;
  };
  // In the first case the parent is a plain file, so the folder cannot be made and the message
  // names the parent. In the second the folder exists but the target is itself a directory, so the
  // message names the target.
  for (const Case& c :
       {Case{dir_ / "plain-file" / "velnor-motion-trace.jsonl", "could not create " + (dir_ / "plain-file").string()},
        Case{dir_ / "taken", "could not create " + (dir_ / "taken").string()}}) {
    SCOPED_TRACE(c.path.string());
    const auto writer = MotionTraceWriter::start(c.path, options());
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().message(), c.text);
    EXPECT_TRUE(writer.error().error_code().has_value());
  }
}

TEST_F(MotionTraceWriterTest, RefusedThreadIsAStartError) {
  const auto writer = MotionTraceWriter::start(trace_path(), {.clock = &clock_, .spawner = refusing_spawner()});
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.error().message(), "could not start the motion trace writer");
  EXPECT_EQ(writer.error().error_code(), std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST_F(MotionTraceWriterTest, ThreadCarriesItsName) {
  std::string seen;
  auto writer = MotionTraceWriter::start(
      trace_path(), {.clock = &clock_, .spawner = [&](std::string name, std::move_only_function<void()> body) {
                       // The name is copied before it is moved on to the real spawner, so the
                       // writer still runs on a normal thread.
                       seen = name;
                       return core::system_thread_spawner()(std::move(name), std::move(body));
                     }});
  ASSERT_TRUE(writer);
  EXPECT_EQ(seen, "velnor-motion-trace");
}

#ifdef __linux__
TEST_F(MotionTraceWriterTest, FailedWriteStopsTheThreadWithOneWarning) {
  core::log::ScopedCapture log;
  // Opens fine; every write fails with "No space left on device".
  auto writer = MotionTraceWriter::start("/dev/full", options());
  ASSERT_TRUE(writer) << writer.error().full_message();
  // Submitting succeeds although the disk is full, because the write happens later on the writer's
  // thread.
  ASSERT_TRUE(writer->record_handoff(milestone(1)));
  // The failure becomes visible once the thread has given up and submissions are refused. Several
  // may be accepted before that, yet only one warning may be logged.
  ASSERT_TRUE(eventually([&] { return !writer->record_handoff(milestone(2)); }));

  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, core::log::Level::Warn);
  EXPECT_EQ(events[0].target, "brindlepot_app::motion_trace");
  EXPECT_EQ(events[0].message, "motion trace writer stopped");
  const auto* error = events[0].field("error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::get<std::string>(*error), std::make_error_code(std::errc::no_space_on_device).message());
}
#endif

TEST_F(MotionTraceWriterTest, RuntimeStartGoesOnWithoutATrace) {
  core::log::ScopedCapture log;
  // The path could not be made: no trace, nothing logged.
  EXPECT_FALSE(start_runtime_motion_trace(std::unexpected(AppError("could not create /nowhere")), options()));
  EXPECT_TRUE(log.sink().events().empty());

  // The writer could not start: no trace and one warning with the error.
  std::filesystem::create_directory(trace_path());
  // A directory now sits at the trace path, so the file cannot be opened.
  EXPECT_FALSE(start_runtime_motion_trace(trace_path(), options()));
  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, core::log::Level::Warn);
  EXPECT_EQ(events[0].target, "brindlepot_app::runtime");
  EXPECT_EQ(events[0].message, "could not start the motion diagnostics trace");
  const auto* error = events[0].field("error");
  ASSERT_NE(error, nullptr);
  // Only the start is compared, because the system's own error text follows the colon and differs
  // between platforms.
  EXPECT_EQ(std::get<std::string>(*error).rfind("could not create " + trace_path().string() + ": ", 0), 0U);

  // Through the configuration folder's own path.
  auto writer = start_runtime_motion_trace(motion_trace_path(dir_ / "config"), options());
  ASSERT_TRUE(writer);
  // The config folder did not exist before this call, so it was created along the way.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "config" / kMotionTraceFileName));
}

}  // namespace
}  // namespace brindlepot::app
