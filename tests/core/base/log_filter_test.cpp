#include "core/base/log_filter.h"

#include <gtest/gtest.h>

namespace brindlepot::core::log {
namespace {

struct Probe {
  std::string_view target;
  Level level;
  bool allowed;
};

void expect_filter(const LogFilter& filter, std::initializer_list<Probe> probes, std::string_view text) {
  for (const Probe& p : probes) {
    EXPECT_EQ(filter.allows(p.target, p.level), p.allowed)
        << text << ": " << p.target << " at " << level_name(p.level);
  }
}

TEST(LogFilter, DirectivesDecideByLongestTargetPrefix) {
  const struct {
    std::string_view text;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"brindlepot=info,info",
       {{"brindlepot_app::engine", Level::Info, true},
        {"brindlepot_app::engine", Level::Debug, false},
        {"hyper", Level::Info, true},
        {"hyper", Level::Debug, false}}},
      {"brindlepot=debug,debug",
       {{"brindlepot_net::link", Level::Debug, true},
        {"brindlepot_net::link", Level::Trace, false},
        {"other", Level::Debug, true}}},
      {"warn",
       {{"brindlepot_app::engine", Level::Info, false}, {"brindlepot_app::engine", Level::Warn, true}}},
      {"brindlepot=warn,brindlepot_net=debug,brindlepot_net::link=off,error",
       {{"brindlepot_app::engine", Level::Info, false},
        {"brindlepot_net::realtime", Level::Debug, true},
        {"brindlepot_net::link", Level::Error, false},
        {"curl", Level::Warn, false},
        {"curl", Level::Error, true}}},
      // No default: targets no directive names stay silent; a bare target lets everything through.
      {"brindlepot_app",
       {{"brindlepot_app::tray", Level::Trace, true}, {"brindlepot_net::link", Level::Error, false}}},
      // The later of two directives for the same target wins, whatever their order of length.
      {"info,brindlepot=trace,brindlepot=error",
       {{"brindlepot_app", Level::Warn, false}, {"brindlepot_app", Level::Error, true}}},
  };
  for (const auto& c : cases) {
    const auto filter = LogFilter::parse(c.text);
    ASSERT_TRUE(filter) << c.text;
    expect_filter(*filter, c.probes, c.text);
  }
}

TEST(LogFilter, StrictParsingRefusesAnyBadDirective) {
  for (const std::string_view text : {"", ",", "brindlepot=loud", "=info", "a=b=c", "info,brindlepot=", "[span]=info",
                                      "brindlepot=warning", "with space=info"}) {
    EXPECT_FALSE(LogFilter::parse(text)) << '"' << text << '"';
  }
}

TEST(LogFilter, LenientParsingSkipsBadDirectives) {
  // A level that is no level leaves its directives out; nothing left means errors only.
  expect_filter(LogFilter::parse_lenient("brindlepot=very loud,very loud"),
                {{"brindlepot_app", Level::Warn, false}, {"brindlepot_app", Level::Error, true}}, "very loud");
  expect_filter(LogFilter::parse_lenient("brindlepot=debug,bad=,x=y"),
                {{"brindlepot_app", Level::Debug, true}, {"other", Level::Error, false}}, "partly bad");
}

TEST(LogFilter, EmitAppliesTheInstalledFilter) {
  ScopedCapture capture;
  set_filter(*LogFilter::parse("brindlepot=warn,brindlepot_app::tray=debug,off"));
  EXPECT_EQ(min_level(), Level::Debug);
  info("brindlepot_app::engine", "quiet engine");
  warn("brindlepot_app::engine", "loud engine");
  debug("brindlepot_app::tray", "tray detail");
  error("curl", "foreign");
  const auto events = capture.sink().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, "loud engine");
  EXPECT_EQ(events[1].message, "tray detail");
}

}  // namespace
}  // namespace brindlepot::core::log
