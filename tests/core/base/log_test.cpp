#include "core/base/log.h"

#include <gtest/gtest.h>

namespace brindlepot::core::log {
namespace {

Event sample_event() {
  Event e;
  e.unix_us = 1'700'000'000'123'456;  // 2023-11-14T22:13:20.123456Z
  e.level = Level::Warn;
  e.target = "brindlepot_net::link";
  e.message = "session ended";
  e.fields = {{"peer", "Desk \"A\""}, {"retryable", true}, {"port", 47921}, {"offset_ms", -1.5}};
  return e;
}

TEST(Log, TextFormat) {
  EXPECT_EQ(format_text(sample_event()),
            "2023-11-14T22:13:20.123456Z  WARN brindlepot_net::link: session ended "
            "peer=\"Desk \\\"A\\\"\" retryable=true port=47921 offset_ms=-1.5");
}

TEST(Log, JsonFormat) {
  Event e = sample_event();
  e.thread = "brindlepot-link";
  EXPECT_EQ(format_json(e),
            R"({"timestamp":"2023-11-14T22:13:20.123456Z","level":"WARN","fields":{"message":"session ended",)"
            R"("peer":"Desk \"A\"","retryable":true,"port":47921,"offset_ms":-1.5},"target":"brindlepot_net::link"})");
}

TEST(Log, CaptureHonoursMinimumLevel) {
  ScopedCapture capture(Level::Info);
  debug("t", "hidden");
  info("t", "shown", {{"n", 1u}});
  error("t", "shown");
  const auto events = capture.sink().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].target, "t");
  EXPECT_EQ(std::get<std::uint64_t>(*events[0].field("n")), 1u);
  EXPECT_EQ(capture.sink().count("shown"), 2u);
  EXPECT_FALSE(capture.sink().contains("hidden"));
}

TEST(Log, ParsesLevels) {
  EXPECT_EQ(parse_level("TRACE"), Level::Trace);
  EXPECT_EQ(parse_level("warn"), Level::Warn);
  EXPECT_EQ(parse_level("loud"), std::nullopt);
}

}  // namespace
}  // namespace brindlepot::core::log
