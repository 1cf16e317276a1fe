#include "windows/file_revealer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "support/eventually.h"
#include "support/file_util.h"
#include "support/temp_dir.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

TEST(FileRevealer, ExplorerIsNamedByItsFullPathAndTheFileIsQuotedAfterSelect) {
  EXPECT_EQ(explorer_select_command_line(L"C:\\Windows\\explorer.exe", L"C:\\Users\\Ann Lee\\Desktop\\a.zip"),
            L"\"C:\\Windows\\explorer.exe\" /select,\"C:\\Users\\Ann Lee\\Desktop\\a.zip\"");
}

// A probe program stands in for explorer and writes down the command line it was given.
TEST(FileRevealer, TheStartedProgramGetsThatCommandLine) {
  test::TempDir dir;
  const std::filesystem::path record = dir / "command-line.txt";
  ASSERT_NE(SetEnvironmentVariableW(L"VELNOR_PROBE_OUT", record.c_str()), 0);
  // Under Wine the build folder's Unix path gets its drive.
  const std::filesystem::path probe = std::filesystem::absolute(VELNOR_COMMAND_LINE_PROBE);
  const std::filesystem::path file = dir / "with space" / "Velnor-diagnostics-2026-12-31-2359.zip";

  Win32FileRevealer revealer(probe);
  const auto revealed = revealer.reveal(file);
  ASSERT_TRUE(revealed) << revealed.error().message();
  ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(record); }, std::chrono::seconds(30)));
  SetEnvironmentVariableW(L"VELNOR_PROBE_OUT", nullptr);
  EXPECT_EQ(test::read_file(record), to_utf8(explorer_select_command_line(probe, file)));
}

TEST(FileRevealer, AProgramThatCannotStartIsAnError) {
  test::TempDir dir;
  Win32FileRevealer revealer(dir / "no-explorer.exe");
  EXPECT_FALSE(revealer.reveal(dir / "a.zip"));
}

TEST(FileRevealer, TheRealOneUsesTheWindowsFoldersExplorer) {
  wchar_t folder[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(folder, MAX_PATH), 0u);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / L"explorer.exe"));
}

}  // namespace
}  // namespace brindlepot::windows
