#include "app/diagnostics/init_logging.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/base/c_file.h"
#include "core/base/path_display.h"
#include "core/base/shared_file.h"
#include "support/file_util.h"
#include "support/scoped_env.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using core::log::Level;

// A clean environment for the two variables the plan reads.
struct LoggingEnv {
  test::ScopedEnv filter{std::string(kLogFilterVariable), std::nullopt};
  test::ScopedEnv no_color{std::string(kNoColorVariable), std::nullopt};
};

core::LoggingConfig logging(std::string level, bool json = false,
                            std::optional<std::filesystem::path> file = std::nullopt) {
  return core::LoggingConfig{std::move(level), json, std::move(file)};
}

core::log::Event event_at(Level level, std::string target, std::string message) {
  core::log::Event event;
  event.unix_us = 1'700'000'000'000'000;
  event.level = level;
  event.target = std::move(target);
  event.message = std::move(message);
  event.fields = {{"peer", "Desk"}};
  return event;
}

TEST(InitLogging, SettingsLevelBecomesTheDirectiveForOwnAndOtherTargets) {
  LoggingEnv env;
  const auto info = logging_filter("info");
  EXPECT_TRUE(info.allows("brindlepot_app::engine", Level::Info));
  EXPECT_FALSE(info.allows("brindlepot_app::engine", Level::Debug));
  EXPECT_TRUE(info.allows("other", Level::Info));
  EXPECT_FALSE(info.allows("other", Level::Debug));
  const auto debug = logging_filter("debug");
  EXPECT_TRUE(debug.allows("brindlepot_net::link", Level::Debug));
  EXPECT_FALSE(debug.allows("brindlepot_net::link", Level::Trace));
  EXPECT_TRUE(debug.allows("other", Level::Debug));
}

TEST(InitLogging, AValidFilterVariableWinsAndAnInvalidOneFallsBack) {
  LoggingEnv env;
  env.filter.set("warn");
  const auto warn = logging_filter("debug");
  EXPECT_FALSE(warn.allows("brindlepot_app::engine", Level::Info));
  EXPECT_TRUE(warn.allows("brindlepot_app::engine", Level::Warn));

  for (const char* invalid : {"brindlepot=loud", "", "=warn"}) {
    env.filter.set(invalid);
    const auto fallback = logging_filter("debug");
    EXPECT_TRUE(fallback.allows("brindlepot_app::engine", Level::Debug)) << invalid;
    EXPECT_FALSE(fallback.allows("brindlepot_app::engine", Level::Trace)) << invalid;
  }
}

TEST(InitLogging, ColourOnlyForTextOnStandardErrorUnlessNoColorIsSet) {
  LoggingEnv env;
  const struct {
    std::optional<std::string> no_color;
    core::LoggingConfig config;
    bool colour;
  } cases[] = {
      {std::nullopt, logging("info"), true},
      {"", logging("info"), true},
      {"1", logging("info"), false},
      {std::nullopt, logging("info", true), false},
      {std::nullopt, logging("info", false, "velnor.log"), false},
      {std::nullopt, logging("info", true, "velnor.log"), false},
  };
  for (const auto& c : cases) {
    env.no_color.set(c.no_color);
    const LoggingPlan plan = plan_logging(c.config);
    EXPECT_EQ(plan.colour, c.colour) << c.no_color.value_or("<unset>") << " json=" << c.config.json;
    EXPECT_EQ(plan.format, c.config.json ? LogFormat::Json : LogFormat::Text);
    EXPECT_EQ(plan.file, c.config.file);
  }
}

TEST(InitLogging, FilesHoldPlainTextOrJsonLinesAndCreateMissingFolders) {
  LoggingEnv env;
  test::TempDir config;
  for (const bool json : {false, true}) {
    const std::filesystem::path name = json ? "logs/deep/velnor.jsonl" : "logs/velnor.log";
    const LoggingPlan plan = plan_logging(logging("info", json, name));
    for (int run = 0; run < 2; ++run) {  // a restart appends
      auto sink = open_log_sink(plan, config.path());
      ASSERT_TRUE(sink) << sink.error().full_message();
      (*sink)->write(event_at(Level::Error, "brindlepot_app::engine", "run"));
      (*sink)->flush();
    }
    const std::string text = test::read_file(config / name);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    if (json) {
      EXPECT_TRUE(text.starts_with(R"({"timestamp":"2023-11-14T22:13:20.000000Z","level":"ERROR",)")) << text;
    } else {
      EXPECT_TRUE(text.starts_with("2023-11-14T22:13:20.000000Z ERROR brindlepot_app::engine: run peer=Desk\n"))
          << text;
    }
  }
}

TEST(InitLogging, LogFilesStayInsideTheConfigurationFolder) {
  test::TempDir config;
  test::TempDir elsewhere;
  const auto inside = config / "sub" / "velnor.log";
  EXPECT_EQ(log_file_location(config.path(), "velnor.log"), config / "velnor.log");
  EXPECT_EQ(log_file_location(config.path(), inside), inside);
  const std::filesystem::path refused[] = {
      elsewhere / "velnor.log",
      config / ".." / config.path().filename() / "velnor.log",
      "../velnor.log",
      "sub/../velnor.log",
      config.path(),
  };
  for (const auto& path : refused) {
    const auto location = log_file_location(config.path(), path);
    ASSERT_FALSE(location) << path;
    EXPECT_EQ(location.error().message(), "could not open the log file " + core::path_display(path));
    EXPECT_EQ(location.error().full_message(),
              "could not open the log file " + core::path_display(path) + ": " + std::string(kLogFileOutsideText));
  }
  // Nothing was made outside.
  const LoggingPlan plan = plan_logging(logging("info", false, elsewhere / "new" / "velnor.log"));
  EXPECT_FALSE(open_log_sink(plan, config.path()));
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "new"));
}

TEST(InitLogging, ALinkAsTheLogFileIsRefused) {
  test::TempDir config;
  test::TempDir elsewhere;
  const auto target = elsewhere / "precious.txt";
  test::write_file(target, "keep");
  std::error_code error;
  std::filesystem::create_symlink(target, config / "velnor.log", error);
  if (error == std::errc::function_not_supported || error == std::errc::operation_not_permitted) {
    GTEST_SKIP() << "cannot make a symbolic link here: " << error.message();
  }
  ASSERT_FALSE(error) << error.message();
  const auto sink = open_log_sink(plan_logging(logging("info", false, "velnor.log")), config.path());
  ASSERT_FALSE(sink);
  EXPECT_EQ(sink.error().message(), "could not open the log file " + core::path_display(config / "velnor.log"));
  EXPECT_EQ(test::read_file(target), "keep");
}

TEST(InitLogging, OtherProgramsMayReadAppendRenameAndDeleteTheOpenLog) {
  test::TempDir config;
  auto sink = open_log_sink(plan_logging(logging("info", false, "velnor.log")), config.path());
  ASSERT_TRUE(sink) << sink.error().full_message();
  (*sink)->write(event_at(Level::Info, "brindlepot_app::tray", "first"));
  (*sink)->flush();

  auto reader = core::open_shared_read(config / "velnor.log");
  ASSERT_TRUE(reader) << reader.error().message();
  char head[4] = {};
  EXPECT_EQ(std::fread(head, 1, sizeof head, reader->get()), sizeof head);
  reader->reset();
  {
    auto other = core::open_shared_append(config / "velnor.log");
    ASSERT_TRUE(other) << other.error().message();
    EXPECT_GE(std::fputs("from another writer\n", other->get()), 0);
  }
  std::error_code error;
  std::filesystem::rename(config / "velnor.log", config / "velnor.old", error);
  EXPECT_FALSE(error) << error.message();
  (*sink)->write(event_at(Level::Info, "brindlepot_app::tray", "after the rename"));
  (*sink)->flush();
  const std::string text = test::read_file(config / "velnor.old");
  EXPECT_NE(text.find("from another writer\n"), std::string::npos) << text;
  EXPECT_NE(text.find("after the rename"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::remove(config / "velnor.old", error)) << error.message();
}

TEST(InitLogging, TheEntryPointPrintsOneLineWhenTheLogCannotBeOpened) {
  LoggingEnv env;
  test::TempDir config;
  test::write_file(config / "blocker", "a file where a folder would go");
  test::write_file(config / "brindlepot.toml",
                   std::string(test::kRequiredLines) + "\n[logging]\nlevel = \"info\"\njson = false\nfile = \"blocker/velnor.log\"\n");
  core::CFile err(std::tmpfile());
  ASSERT_TRUE(err);
  start_logging(config.path(), err.get());
  std::rewind(err.get());
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), err.get()));
  EXPECT_EQ(text, std::string(kLoggingFailedPrefix) + "could not open the log file " +
                      core::path_display(config / "blocker/velnor.log") + "\n");
}

TEST(InitLogging, ASecondInstallationIsIgnoredWithSuccess) {
  LoggingEnv env;
  test::TempDir config;
  // Put back afterwards, so later tests in this process keep their log.
  const auto previous_sink = core::log::set_sink(nullptr);
  core::log::set_sink(previous_sink);
  ASSERT_TRUE(init_logging(logging("debug", false, "first.log"), config.path()));
  EXPECT_TRUE(init_logging(logging("error", false, "second.log"), config.path()));
  core::log::debug("brindlepot_app::tray", "still the first");
  core::log::debug("other", "foreign debug");
  core::log::set_sink(previous_sink);
  core::log::set_min_level(Level::Info);
  const std::string first = test::read_file(config / "first.log");
  EXPECT_NE(first.find("still the first"), std::string::npos) << first;
  EXPECT_NE(first.find("foreign debug"), std::string::npos) << first;
  EXPECT_EQ(test::read_file(config / "second.log"), "");
}

}  // namespace
}  // namespace brindlepot::app
