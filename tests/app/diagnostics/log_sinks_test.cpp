#include "app/diagnostics/log_sinks.h"

#include <gtest/gtest.h>

#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

TEST(LogSinks, FileSinkWritesFormattedLines) {
  test::TempDir dir;
  const auto path = dir / "velnor.log";
  {
    auto sink = make_file_sink(path, LogFormat::Json);
    core::log::Event event;
    event.unix_us = 0;
    event.level = core::log::Level::Info;
    event.target = "brindlepot_app::tray";
    event.message = "hello";
    sink->write(event);
    sink->flush();
  }
  EXPECT_EQ(test::read_file(path),
            R"({"timestamp":"1970-01-01T00:00:00.000000Z","level":"INFO","target":"brindlepot_app::tray",)"
            R"("message":"hello","fields":{}})"
            "\n");
}

}  // namespace
}  // namespace brindlepot::app
