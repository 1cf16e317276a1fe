#include "core/base/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::core {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, TempNameFollowsTheTargetAndNeverRepeats) {
  const std::string a = atomic_temp_name("/x/trusted_peers.json");
  const std::string b = atomic_temp_name("/x/trusted_peers.json");
  EXPECT_TRUE(std::regex_match(a, std::regex(R"(\.trusted_peers\.json\.\d+\.\d+\.tmp)"))) << a;
  EXPECT_NE(a, b);
  EXPECT_TRUE(atomic_temp_name("/x/").starts_with(".brindlepot-state.")) << "no final name";
}

TEST(AtomicFile, CreatesAndReplacesLeavingNothingElse) {
  TempDir dir;
  const fs::path target = dir / "identity.json";
  ASSERT_TRUE(atomic_replace_file(target, "first"));
  EXPECT_EQ(read_file(target), "first");
  ASSERT_TRUE(atomic_replace_file(target, std::string("second\0with nul", 15)));
  EXPECT_EQ(read_file(target), std::string("second\0with nul", 15));
  EXPECT_EQ(entries(dir.path()), 1u);
}

// A bare name lives in the working folder, which is then the folder whose entries are flushed.
TEST(AtomicFile, ABareNameIsReplacedInTheWorkingFolder) {
  TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const auto first = atomic_replace_file("settings.toml", "first");
  const auto second = atomic_replace_file("settings.toml", "second");
  fs::current_path(previous);
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(read_file(dir / "settings.toml"), "second");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderFailsAndTouchesNothing) {
  TempDir dir;
  auto result = atomic_replace_file(dir / "absent" / "file.json", "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(AtomicFile, ReadOnlyTargetIsRefusedAndKept) {
  TempDir dir;
  const fs::path target = dir / "desktop-preferences.json";
  write_file(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto result = atomic_replace_file(target, "new");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::errc::permission_denied);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u) << "temporary file removed";
}

#ifndef _WIN32
TEST(AtomicFile, ExplicitModeIsExact) {
  TempDir dir;
  const fs::path target = dir / "identity.json";
  ASSERT_TRUE(atomic_replace_file(target, "secret", {.posix_mode = 0600}));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
}  // namespace brindlepot::core
