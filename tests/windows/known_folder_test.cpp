#include "windows/known_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace brindlepot::windows {
namespace {

TEST(KnownFolder, RoamingAppDataIsTheUsersExistingFolder) {
  const auto folder = roaming_app_data_folder();
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_TRUE(folder->is_absolute()) << folder->string();
  EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
  // The environment of a user session names the same folder.
  if (const wchar_t* app_data = _wgetenv(L"APPDATA"); app_data != nullptr) {
    EXPECT_TRUE(std::filesystem::equivalent(*folder, std::filesystem::path(app_data)))
        << folder->string() << " vs APPDATA";
  }
}

TEST(KnownFolder, TheProgramsFolderIsOneComponentBelowIt) {
  const auto folder = roaming_app_data_folder();
  ASSERT_TRUE(folder);
  const std::wstring joined = (*folder / L"BrindlePot").native();
  const std::wstring tail = L"\\BrindlePot";
  ASSERT_GT(joined.size(), tail.size());
  EXPECT_EQ(joined.substr(joined.size() - tail.size()), tail);
  EXPECT_EQ(joined.find(L"\\\\"), std::wstring::npos) << "no doubled separator";
  EXPECT_EQ(joined.find(L'/'), std::wstring::npos) << "native separators only";
}

TEST(KnownFolder, TheApplicationsPerUserBaseIsTheRoamingFolder) {
  const auto folder = roaming_app_data_folder();
  ASSERT_TRUE(folder);
  const auto base = Win32KnownFolders().per_user_config_base();
  ASSERT_TRUE(base);
  EXPECT_EQ(*base, *folder);
}

TEST(KnownFolder, DesktopDownloadsAndProfileAreExistingFoldersOfTheUser) {
  struct Case {
    const char* name;
    std::expected<std::filesystem::path, std::error_code> (*lookup)();
    std::optional<std::filesystem::path> (Win32KnownFolders::*member)() const;
  };
  const Case cases[] = {
      {"Desktop", desktop_folder, &Win32KnownFolders::desktop},
      {"Downloads", downloads_folder, &Win32KnownFolders::downloads},
      {"Profile", profile_folder, &Win32KnownFolders::home},
  };
  const auto profile = profile_folder();
  ASSERT_TRUE(profile) << profile.error().message();
  for (const Case& c : cases) {
    const auto folder = c.lookup();
    ASSERT_TRUE(folder) << c.name << ": " << folder.error().message();
    EXPECT_TRUE(folder->is_absolute()) << c.name << ": " << folder->string();
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << c.name << ": " << folder->string();
    EXPECT_EQ((Win32KnownFolders().*c.member)(), *folder) << c.name;
  }
  // The profile is the user's home: the environment of a user session names it too.
  if (const wchar_t* home = _wgetenv(L"USERPROFILE"); home != nullptr) {
    EXPECT_TRUE(std::filesystem::equivalent(*profile, std::filesystem::path(home)));
  }
}

}  // namespace
}  // namespace brindlepot::windows
