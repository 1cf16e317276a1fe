#include "app/paths/desktop_preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/file_util.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

namespace fs = std::filesystem;

class DesktopPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.set(folder_.string()); }

  fs::path file() const { return folder_ / "desktop-preferences.json"; }
  void write(std::string_view bytes) {
    fs::create_directories(folder_);
    test::write_file(file(), bytes);
  }

  test::TempDir temp_;
  fs::path folder_ = temp_ / "cfg";
  test::ScopedEnv env_{"BRINDLEPOT_CONFIG_DIR", std::nullopt};
};

TEST_F(DesktopPreferencesTest, WithoutAFileFinishedSetupFollowsTheSettings) {
  EXPECT_EQ(DesktopPreferences::load(true), (DesktopPreferences{true, 0, false}));
  EXPECT_EQ(DesktopPreferences::load(false), (DesktopPreferences{false, 0, false}));
  EXPECT_FALSE(fs::exists(folder_)) << "loading never creates the folder";
}

TEST_F(DesktopPreferencesTest, ReadingFileContents) {
  const DesktopPreferences fresh{false, 0, false};
  const struct {
    const char* bytes;
    DesktopPreferences with_settings;
    DesktopPreferences without_settings;
  } cases[] = {
      {R"({"setup_step": 9})", {false, 6, false}, fresh},
      {R"({"setup_complete": true, "setup_step": 4, "tray_explained": true})", {true, 4, true}, {false, 0, true}},
      {"{}", fresh, fresh},
      {" \n{\"setup_step\": 3}\r\n\t", {false, 3, false}, fresh},
      {R"({"theme": {"dark": [1, 2]}, "setup_step": 2, "tray_explained": true})", {false, 2, true}, {false, 0, true}},
      {R"([true, 5])", {true, 5, false}, fresh},
      {R"({"setup_step": 18446744073709551615})", {false, 6, false}, fresh},
      // Unparsable: back to the start, even when the settings were loaded.
      {R"({"setup_step": -1})", fresh, fresh},
      {R"({"setup_step": 2.0})", fresh, fresh},
      {R"({"setup_step": "2"})", fresh, fresh},
      {R"({"setup_step": 1e0})", fresh, fresh},
      {R"({"setup_step": 18446744073709551616})", fresh, fresh},
      {R"({"setup_complete": 1})", fresh, fresh},
      {R"({"tray_explained": "true"})", fresh, fresh},
      {R"({"setup_complete": null})", fresh, fresh},
      {R"({"setup_step": 1, "setup_step": 2})", fresh, fresh},
      {R"({"setup_step": 1,})", fresh, fresh},
      {R"({"setup_step": 1} x)", fresh, fresh},
      {R"({"setup_step": 1)", fresh, fresh},
      {R"([true, 1, false, 4])", fresh, fresh},
      {"true", fresh, fresh},
      {"", fresh, fresh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    write(c.bytes);
    EXPECT_EQ(DesktopPreferences::load(true), c.with_settings);
    EXPECT_EQ(DesktopPreferences::load(false), c.without_settings);
    EXPECT_EQ(test::read_file(file()), c.bytes) << "loading leaves the file alone";
  }
}

TEST_F(DesktopPreferencesTest, UnparsableReasonNamesTheRecord) {
  const auto parsed = DesktopPreferences::from_json(R"({"setup_complete": 1})");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().text(), "invalid type: integer `1`, expected a boolean at line 1 column 20");
  EXPECT_EQ(DesktopPreferences::from_json("7").error().text(),
            "invalid type: integer `7`, expected struct DesktopPreferences at line 1 column 1");
}

TEST_F(DesktopPreferencesTest, UnreadableFileCountsAsMissing) {
  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(DesktopPreferences::load(true), (DesktopPreferences{true, 0, false}));
}

TEST_F(DesktopPreferencesTest, SaveWritesTheExactLayoutAndCreatesTheFolder) {
  const DesktopPreferences preferences{true, 0, true};
  ASSERT_TRUE(preferences.save());
  const std::string expected = "{\n  \"setup_complete\": true,\n  \"setup_step\": 0,\n  \"tray_explained\": true\n}";
  EXPECT_EQ(test::read_file(file()), expected);
  EXPECT_EQ(expected.size(), 73u);
  EXPECT_EQ(DesktopPreferences::load(true), preferences);

  const DesktopPreferences step{false, 2, false};
  ASSERT_TRUE(step.save());
  EXPECT_EQ(test::read_file(file()),
            "{\n  \"setup_complete\": false,\n  \"setup_step\": 2,\n  \"tray_explained\": false\n}");
  EXPECT_EQ(DesktopPreferences::load(true), step);
}

TEST_F(DesktopPreferencesTest, SaveDropsUnknownKeysAndReplacesAnUnparsableFile) {
  write(R"({"theme": "dark", "setup_step": 3})");
  ASSERT_TRUE(DesktopPreferences::load(true).save());
  EXPECT_EQ(test::read_file(file()),
            "{\n  \"setup_complete\": false,\n  \"setup_step\": 3,\n  \"tray_explained\": false\n}");
  write("{oops");
  ASSERT_TRUE(DesktopPreferences::load(true).save());
  EXPECT_EQ(DesktopPreferences::from_json(test::read_file(file())), (DesktopPreferences{false, 0, false}));
}

TEST_F(DesktopPreferencesTest, ReadOnlyFileIsRefusedWithTheBareSystemErrorAndKept) {
  write("{}");
  fs::permissions(file(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto saved = DesktopPreferences{true, 1, true}.save();
  ASSERT_FALSE(saved);
  const auto denied = std::make_error_code(std::errc::permission_denied);
  EXPECT_EQ(saved.error().message(), denied.message()) << "no context line";
  EXPECT_FALSE(saved.error().cause());
  EXPECT_EQ(saved.error().error_code(), denied);
  EXPECT_EQ(test::read_file(file()), "{}");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(DesktopPreferencesTest, FolderFailuresKeepTheirOwnTexts) {
  test::write_file(folder_, "a file");
  const auto saved = DesktopPreferences{}.save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "could not create " + folder_.string());

#ifndef _WIN32
  test::ScopedEnv unset("BRINDLEPOT_CONFIG_DIR", std::nullopt);
  test::ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
  test::ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(DesktopPreferences{}.save().error().message(),
            "could not determine a per-user configuration directory; set BRINDLEPOT_CONFIG_DIR to choose one "
            "explicitly");
  EXPECT_EQ(DesktopPreferences::load(true), (DesktopPreferences{true, 0, false})) << "no folder: as if no file";
#endif
}

TEST_F(DesktopPreferencesTest, GivenFolderIsUsedAsIs) {
  const fs::path runtime = temp_ / "runtime" / "state";
  ASSERT_TRUE((DesktopPreferences{true, 4, false}.save_to_dir(runtime)));
  EXPECT_EQ(DesktopPreferences::load_from_dir(runtime, true), (DesktopPreferences{true, 4, false}));
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
}  // namespace brindlepot::app
