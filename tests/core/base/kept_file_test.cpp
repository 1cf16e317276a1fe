#include "core/base/kept_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::core {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

constexpr std::int64_t kMoment = 1'798'761'570;  // 2026-12-31 23:59:30 UTC

TEST(KeptFile, TheSuffixSaysWhyAndTheUtcSecond) {
  EXPECT_EQ(kept_file_suffix("unreadable", kMoment), ".unreadable-20261231T235930Z");
  EXPECT_EQ(kept_file_suffix("unreadable", 0), ".unreadable-19700101T000000Z");
  EXPECT_EQ(kept_file_suffix("unreadable", -5), ".unreadable-19700101T000000Z") << "a clock before 1970";
}

TEST(KeptFile, MovesTheFileBesideItselfUnchanged) {
  test::TempDir dir;
  const fs::path file = dir / "brindlepot.toml";
  write_file(file, "motion_scale = inf\n\xff");
  auto kept = keep_file_aside(file, "unreadable", kMoment);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(*kept, dir / "brindlepot.toml.unreadable-20261231T235930Z");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_file(*kept), "motion_scale = inf\n\xff");
}

TEST(KeptFile, NeverReplacesAnEarlierKeptCopy) {
  test::TempDir dir;
  const fs::path file = dir / "brindlepot.toml";
  const fs::path first = dir / "brindlepot.toml.unreadable-20261231T235930Z";
  const fs::path second = dir / "brindlepot.toml.unreadable-20261231T235930Z-2";
  write_file(first, "kept first");
  write_file(second, "kept second");
  write_file(file, "third");
  auto kept = keep_file_aside(file, "unreadable", kMoment);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(*kept, dir / "brindlepot.toml.unreadable-20261231T235930Z-3");
  EXPECT_EQ(read_file(first), "kept first");
  EXPECT_EQ(read_file(second), "kept second");
  EXPECT_EQ(read_file(*kept), "third");
}

TEST(KeptFile, KeepsAFolderInThePlaceOfTheFile) {
  test::TempDir dir;
  const fs::path file = dir / "brindlepot.toml";
  fs::create_directory(file);
  write_file(file / "inside", "x");
  auto kept = keep_file_aside(file, "unreadable", kMoment);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(read_file(*kept / "inside"), "x");
  EXPECT_FALSE(fs::exists(file));
}

TEST(KeptFile, AMissingFileIsTheSystemsError) {
  test::TempDir dir;
  auto kept = keep_file_aside(dir / "brindlepot.toml", "unreadable", kMoment);
  EXPECT_FALSE(kept);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace brindlepot::core
