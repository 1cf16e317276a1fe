#include "app/paths/config_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_util.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

namespace fs = std::filesystem;

// Runs the test inside a folder of its own and goes back afterwards.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedWorkingDir() { fs::current_path(old_); }
  ScopedWorkingDir(const ScopedWorkingDir&) = delete;
  ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

 private:
  fs::path old_;
};

// Every variable the folder look-up reads, set per test and restored afterwards.
class ConfigFolderTest : public ::testing::Test {
 protected:
  test::TempDir temp_;
  test::ScopedEnv config_dir_{"BRINDLEPOT_CONFIG_DIR", std::nullopt};
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", std::nullopt};
  test::ScopedEnv home_{"HOME", std::nullopt};
};

TEST_F(ConfigFolderTest, ChosenFolderIsTakenAsGivenAndCreatedOnlyWhenAPathIsAsked) {
  const fs::path folder = temp_ / "a" / "b" / "BrindlePot";
  config_dir_.set(folder.string());

  EXPECT_EQ(config_dir(), folder);
  EXPECT_FALSE(fs::exists(temp_ / "a")) << "config_dir touches nothing";

  EXPECT_EQ(config_path(), folder / "brindlepot.toml");
  EXPECT_TRUE(fs::is_directory(folder)) << "parents are created too";
}

TEST_F(ConfigFolderTest, ChosenFolderNeverAsksForThePerUserFolder) {
  int asked = 0;
  const PerUserBaseLookup lookup = [&] {
    ++asked;
    return std::optional<fs::path>(temp_.path());
  };
  EXPECT_EQ(resolve_config_dir(fs::path("/chosen"), lookup), fs::path("/chosen"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(resolve_config_dir(std::nullopt, lookup), temp_ / "BrindlePot");
  EXPECT_EQ(asked, 1);

  // Through the environment as well: with no per-user folder at all, the variable still works.
  config_dir_.set((temp_ / "x").string());
  EXPECT_EQ(config_dir(), temp_ / "x");
}

TEST_F(ConfigFolderTest, RelativeFolderStaysRelativeToTheWorkingFolder) {
  ScopedWorkingDir cwd(temp_.path());
  config_dir_.set("state/velnor");

  EXPECT_EQ(config_dir(), fs::path("state/velnor"));
  EXPECT_EQ(trusted_peers_path(), fs::path("state/velnor/trusted_peers.json"));
  EXPECT_TRUE(fs::is_directory(temp_ / "state" / "velnor"));
}

TEST_F(ConfigFolderTest, EmptyFolderMakesEveryNameStandAlone) {
  ScopedWorkingDir cwd(temp_.path());
  config_dir_.set("");

  EXPECT_EQ(config_dir(), fs::path());
  EXPECT_EQ(ensure_config_dir(), fs::path());
  EXPECT_EQ(config_path(), fs::path("brindlepot.toml"));
  EXPECT_EQ(motion_trace_path(), fs::path("velnor-motion-trace.jsonl"));
  EXPECT_TRUE(fs::is_empty(temp_.path())) << "nothing is created";
}

#ifndef _WIN32
// Windows asks the shell for the roaming folder (tested with the Win32 layer); elsewhere the
// base-directory variables stand in for it.
TEST_F(ConfigFolderTest, WithoutTheVariableThePerUserFolderHoldsBrindlePot) {
  home_.set((temp_ / "home").string());
  EXPECT_EQ(config_dir(), temp_ / "home" / ".config" / "BrindlePot");

  xdg_.set((temp_ / "xdg").string());
  EXPECT_EQ(config_dir(), temp_ / "xdg" / "BrindlePot");
  EXPECT_EQ(legal_acceptance_path(), temp_ / "xdg" / "BrindlePot" / "legal-acceptance.json");

  // A relative or empty XDG_CONFIG_HOME is not a base folder.
  xdg_.set("relative");
  EXPECT_EQ(config_dir(), temp_ / "home" / ".config" / "BrindlePot");
  xdg_.set("");
  EXPECT_EQ(config_dir(), temp_ / "home" / ".config" / "BrindlePot");
}

TEST_F(ConfigFolderTest, NoPerUserFolderIsAnErrorWithoutCause) {
  const auto folder = config_dir();
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message(),
            "could not determine a per-user configuration directory; set BRINDLEPOT_CONFIG_DIR to choose one "
            "explicitly");
  EXPECT_FALSE(folder.error().cause());

  // Every path passes it on unchanged.
  for (const auto& path : {ensure_config_dir(), config_path(), trusted_peers_path(), motion_trace_path(),
                           legal_acceptance_path()}) {
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), folder.error());
  }
}
#endif

TEST_F(ConfigFolderTest, FolderThatIsARegularFileCannotBeCreated) {
  const fs::path file = temp_ / "not-a-folder";
  test::write_file(file, "x");
  for (const fs::path& folder : {file, file / "below"}) {
    SCOPED_TRACE(folder.string());
    config_dir_.set(folder.string());
    const auto made = ensure_config_dir();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "could not create " + folder.string());
    ASSERT_TRUE(made.error().error_code());
    EXPECT_TRUE(made.error().cause_if<std::error_code>()) << "the system's reason is the cause";
    EXPECT_EQ(config_path().error(), made.error());
  }
  EXPECT_EQ(test::read_file(file), "x");
}

TEST_F(ConfigFolderTest, FolderRemovedBetweenCallsIsCreatedAgain) {
  const fs::path folder = temp_ / "cfg";
  config_dir_.set(folder.string());
  ASSERT_TRUE(config_path());
  fs::remove_all(folder);
  ASSERT_EQ(config_dir(), folder);
  EXPECT_EQ(config_path(), folder / "brindlepot.toml");
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(ConfigFolderTest, VariableIsReadAgainOnEveryCall) {
  config_dir_.set((temp_ / "one").string());
  EXPECT_EQ(config_dir(), temp_ / "one");
  config_dir_.set((temp_ / "two").string());
  EXPECT_EQ(config_dir(), temp_ / "two");
}

TEST_F(ConfigFolderTest, PathsInAGivenFolder) {
  using PathFn = std::expected<fs::path, AppError> (*)(const fs::path&);
  const struct {
    PathFn path;
    const char* name;
  } cases[] = {
      {config_path, "brindlepot.toml"},
      {trusted_peers_path, "trusted_peers.json"},
      {motion_trace_path, "velnor-motion-trace.jsonl"},
      {legal_acceptance_path, "legal-acceptance.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = temp_ / "runtime" / c.name;
    EXPECT_EQ(c.path(folder), folder / c.name);
    EXPECT_TRUE(fs::is_directory(folder));
  }
#ifdef _WIN32
  // Windows always has the shell's roaming folder, whatever the environment holds, so the
  // environment is looked at directly there.
  EXPECT_FALSE(config_dir_from_environment()) << "a given folder never consults the environment";
#else
  EXPECT_FALSE(config_dir()) << "a given folder never consults the environment";
#endif
}

TEST_F(ConfigFolderTest, SpeechModelsLiveInTheModelsFolderOfTheGivenFolder) {
  const fs::path folder = temp_ / "deep" / "config";
  EXPECT_EQ(models_dir(folder), folder / "models");
  EXPECT_TRUE(fs::is_directory(folder / "models")) << "asking for the path creates the folder and its parents";

  fs::remove_all(temp_ / "deep");
  EXPECT_EQ(model_file_name(folder, core::DictationQuality::Balanced), folder / "models" / "ggml-base.bin");
  EXPECT_TRUE(fs::is_directory(folder / "models"));
  EXPECT_EQ(model_file_name(folder, core::DictationQuality::Accurate), folder / "models" / "ggml-small.bin");
}

TEST_F(ConfigFolderTest, JoiningAddsNoSecondSeparator) {
  EXPECT_EQ(join_in_folder("/a/b/", "identity.json").generic_string(), "/a/b/identity.json");
  EXPECT_EQ(join_in_folder("/a/b", "models").generic_string(), "/a/b/models");
  EXPECT_EQ(join_in_folder("", "models").generic_string(), "models");
}

TEST_F(ConfigFolderTest, ExistingFolderIsNotAnError) {
  EXPECT_EQ(ensure_dir(temp_.path()), temp_.path());
  EXPECT_EQ(ensure_dir(temp_.path()), temp_.path());
}

}  // namespace
}  // namespace brindlepot::app
