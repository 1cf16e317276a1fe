/*
 * Checks that the home, desktop and downloads folders are derived from HOME and reported just when
 * they exist on disk.
 */
#include "platform/xdg_known_folders.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brindlepot::platform {
namespace {

TEST(XdgKnownFolders, DesktopDownloadsAndHomeAreTheHomeFoldersThatExist) {
  test::TempDir home;
  const test::ScopedEnv variable("HOME", home.path().string());
  const XdgKnownFolders folders;
  EXPECT_EQ(folders.home(), home.path());
  EXPECT_EQ(folders.desktop(), std::nullopt);
  EXPECT_EQ(folders.downloads(), std::nullopt);

  // The folders are made after the object was built, and it must still find them, so existence has
  // to be looked up per call.
  std::filesystem::create_directory(home / "Desktop");
  std::filesystem::create_directory(home / "Downloads");
  EXPECT_EQ(folders.desktop(), home / "Desktop");
  EXPECT_EQ(folders.downloads(), home / "Downloads");
}

TEST(XdgKnownFolders, NoHomeGivesNoneOfThem) {
  test::TempDir dir;
  // Three ways to have no home: HOME without a value, empty, and naming a directory that was never
  // created.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional((dir / "missing").string())}) {
    const test::ScopedEnv variable("HOME", value);
    const XdgKnownFolders folders;
    EXPECT_EQ(folders.home(), std::nullopt);
    EXPECT_EQ(folders.desktop(), std::nullopt);
    EXPECT_EQ(folders.downloads(), std::nullopt);
  }
}

}  // namespace
}  // namespace brindlepot::platform
