#include "app/paths/legal_acceptance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/fake_clock.h"
#include "support/file_util.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

namespace fs = std::filesystem;

class LegalAcceptanceTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.set(folder_.string()); }

  fs::path file() const { return folder_ / "legal-acceptance.json"; }
  void write(std::string_view bytes) {
    fs::create_directories(folder_);
    test::write_file(file(), bytes);
  }
  void make_read_only(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  test::TempDir temp_;
  fs::path folder_ = temp_ / "cfg";
  test::ScopedEnv env_{"BRINDLEPOT_CONFIG_DIR", std::nullopt};
  test::FakeClock clock_{1'767'225'600'000'123};
};

TEST_F(LegalAcceptanceTest, NoFileIsNotAcceptedAndAskingCreatesTheFolder) {
  EXPECT_FALSE(LegalAcceptance::is_current());
  EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(LegalAcceptanceTest, OnlyARecordOfTheCurrentVersionCounts) {
  const struct {
    const char* bytes;
    bool current;
  } cases[] = {
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": 1767225600000})", true},
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": 0})", true},
      {R"({"accepted_at_unix_ms": 5, "note": {"x": [null]}, "eula_version": "2026-08-14"})", true},
      {R"(["2026-08-14", 7])", true},
      {" {\"eula_version\":\"2026-08-14\",\"accepted_at_unix_ms\":1} \n", true},
      {R"({"eula_version": "2025-01-01", "accepted_at_unix_ms": 1})", false},
      {R"({"eula_version": "2026-08-14 ", "accepted_at_unix_ms": 1})", false},
      {R"({"eula_version": "2026-08-14"})", false},
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": -1})", false},
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": "1"})", false},
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": 1.5})", false},
      {R"({"eula_version": 20260814, "accepted_at_unix_ms": 1})", false},
      {R"({"eula_version": "2026-08-14", "eula_version": "2026-08-14", "accepted_at_unix_ms": 1})", false},
      {R"(["2026-08-14"])", false},
      {R"({"eula_version": "2026-08-14", "accepted_at_unix_ms": 1}})", false},
      {R"({"eula_version": "2026-08-14", "accepted_at_)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    write(c.bytes);
    EXPECT_EQ(LegalAcceptance::is_current(), c.current);
    EXPECT_EQ(test::read_file(file()), c.bytes);
  }
}

TEST_F(LegalAcceptanceTest, ReaderNamesTheRecordAndTheField) {
  EXPECT_EQ(LegalAcceptance::from_json(R"({"eula_version": "2026-08-14"})").error().text(),
            "missing field `accepted_at_unix_ms` at line 1 column 30");
}

TEST_F(LegalAcceptanceTest, RecordingWritesTheExactBytesAndIsThenCurrent) {
  const auto recorded = LegalAcceptance::record_now(clock_);
  ASSERT_TRUE(recorded) << recorded.error().full_message();
  EXPECT_EQ(*recorded, (LegalAcceptance{"2026-08-14", 1'767'225'600'000}));
  const std::string expected = "{\n  \"eula_version\": \"2026-08-14\",\n  \"accepted_at_unix_ms\": 1767225600000\n}";
  EXPECT_EQ(expected.size(), 74u);
  EXPECT_EQ(test::read_file(file()), expected);
  EXPECT_TRUE(LegalAcceptance::is_current());
  EXPECT_EQ(LegalAcceptance::from_json(expected), *recorded);
}

TEST_F(LegalAcceptanceTest, ClockBeforeTheEpochRecordsZero) {
  clock_.set_unix_micros(-5'000);
  EXPECT_EQ(LegalAcceptance::record_now(clock_)->accepted_at_unix_ms, 0u);
  clock_.set_unix_micros(999);
  EXPECT_EQ(LegalAcceptance::record_now(clock_)->accepted_at_unix_ms, 0u) << "sub-millisecond part is cut";
}

TEST_F(LegalAcceptanceTest, ReadOnlyRecordIsRefusedNamingTheFileAndKept) {
  const std::string old = R"({"eula_version": "2025-01-01", "accepted_at_unix_ms": 1})";
  write(old);
  make_read_only(file());
  const auto recorded = LegalAcceptance::record_now(clock_);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error().message(), "could not write " + file().string());
  EXPECT_EQ(recorded.error().error_code(), std::make_error_code(std::errc::permission_denied));
  EXPECT_NE(recorded.error().cause_if<std::error_code>(), nullptr);
  EXPECT_EQ(test::read_file(file()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no temporary left";
  EXPECT_FALSE(LegalAcceptance::is_current());
}

TEST_F(LegalAcceptanceTest, FolderFailuresKeepTheirOwnTexts) {
  test::write_file(folder_, "a file");
  EXPECT_FALSE(LegalAcceptance::is_current());
  const auto recorded = LegalAcceptance::record_now(clock_);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error().message(), "could not create " + folder_.string());

  const fs::path below_file = folder_ / "sub" / "legal-acceptance.json";
  EXPECT_EQ(LegalAcceptance::record_now_file(below_file, clock_).error().message(),
            "could not create " + (folder_ / "sub").string());
}

TEST_F(LegalAcceptanceTest, GivenFolderIsUsedAsIs) {
  const fs::path runtime = temp_ / "runtime";
  ASSERT_TRUE(LegalAcceptance::record_now_in(runtime, clock_));
  EXPECT_TRUE(LegalAcceptance::is_current_in(runtime));
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
}  // namespace brindlepot::app
