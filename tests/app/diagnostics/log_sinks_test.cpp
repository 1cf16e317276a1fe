/*
 * Writes one event at time zero through a JSON file sink and compares the whole file, so the
 * earlier text and the closing line feed both count.
 */
#include "app/diagnostics/log_sinks.h"

#include <gtest/gtest.h>

#include "core/base/shared_file.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

TEST(LogSinks, FileSinkAppendsFormattedLinesToTheOpenedFile) {
  test::TempDir dir;
  const auto path = dir / "velnor.log";
  test::write_file(path, "earlier\n");
  {
    auto file = core::open_shared_append(path);
    ASSERT_TRUE(file) << file.error().message();
    auto sink = make_file_sink(std::move(*file), LogFormat::Json);
    core::log::Event event;
    // Zero microseconds is the Unix epoch, hence the 1970-01-01 timestamp with six fractional
    // digits below.
    event.unix_us = 0;
    event.level = core::log::Level::Info;
    event.target = "brindlepot_app::tray";
    event.message = "hello";
    sink->write(event);
    sink->flush();
  }
  EXPECT_EQ(test::read_file(path),
            "earlier\n"
            R"({"timestamp":"1970-01-01T00:00:00.000000Z","level":"INFO","fields":{"message":"hello"},)"
            R"("target":"brindlepot_app::tray"})"
            "\n");
}

}  // namespace
}  // namespace brindlepot::app
