/*
 * Exercises the diagnostics archive from the zip writer up to the exported file, using real files
 * in a temporary folder. Archives are read back through `read_zip`, whose list of faults must be
 * empty, and three of the tests also pass them to the host's own zip check. The fixture supplies a
 * configuration folder path, and `ExportTest` builds on it with a fixed clock and selectable
 * target folders. Failure cases check the error's outer message apart from its cause, and that an
 * aborted export leaves nothing behind. The last test swaps the process-wide log sink and must put
 * it back.
 */
#include "app/support/diagnostics_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/support/zip_writer.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "support/fake_clock.h"
#include "support/fake_os_services.h"
#include "support/file_util.h"
#include "support/host_zip_check.h"
#include "support/temp_dir.h"
#include "zip_reader.h"

namespace brindlepot::app {
namespace {

// The order matters: the archive test compares it element by element with the names read back, so
// a reordered entry fails just as a missing one does.
const std::vector<std::string> kAllEntries = {"system-summary.txt",       "brindlepot.toml",
                                              "brindlepot.log",           "brindlepot-debug.log",
                                              "velnor-motion-trace.jsonl", "desktop-preferences.json",
                                              "legal-acceptance.json"};

std::vector<std::string> names_of(const test::ZipReading& reading) {
  std::vector<std::string> names;
  for (const auto& entry : reading.entries) names.push_back(entry.name);
  return names;
}

// A log whose bytes tell their position, so a wrong cut shows.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // Within a run of 251 bytes the letters step by 7, and each new run adds one more: index 0 gives
  // 'a', 1 gives 'h', and 251 gives (1757 + 1) % 26 = 16, 'q'. Data shifted by one byte therefore
  // differs at every position.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

TEST(ZipWriter, EveryRecordCarriesTheFixedFieldsAndTheHostReadersAcceptIt) {
  DiagnosticsBundle bundle;
  // An entry with no bytes still has to get its own records and read back as an empty string.
  ASSERT_TRUE(write_zip_entry(bundle, "empty.txt", ""));
  ASSERT_TRUE(write_zip_entry(bundle, "text.txt", "hello, archive\n"));
  const std::string big = numbered_bytes(300'000);
  ASSERT_TRUE(write_zip_entry(bundle, "big.bin", big));
  // The bundle is moved into `finish_zip`, so entries have to be added before this point.
  const std::string archive = finish_zip(std::move(bundle));

  const auto reading = test::read_zip(archive);
  EXPECT_TRUE(reading.faults.empty()) << testing::PrintToString(reading.faults);
  // Fatal on purpose of the indexing below: with fewer than three entries those accesses would run
  // past the end.
  ASSERT_EQ(reading.entries.size(), 3u);
  EXPECT_EQ(reading.entries[0].bytes, "");
  EXPECT_EQ(reading.entries[1].bytes, "hello, archive\n");
  EXPECT_EQ(reading.entries[2].bytes, big);
  // The letters of `numbered_bytes` repeat heavily, so even with the headers of three entries the
  // archive must come out smaller than this one input.
  EXPECT_LT(archive.size(), big.size()) << "compressed";
  // The host check answers with a text; an empty one means that it had no complaint.
  EXPECT_EQ(test::check_zip_on_host(archive, {"empty.txt", "text.txt", "big.bin"}), "");
}

class DiagnosticsArchiveTest : public ::testing::Test {
 protected:
  // Only a path: the folder does not exist until a test or the code under test makes it, and the
  // missing-folder test depends on that.
  std::filesystem::path config() const { return dir_ / "config"; }
  void put(std::string_view name, std::string_view bytes) const { test::write_file(config() / name, bytes); }

  // A function that returns a value cannot use the ASSERT macros, so failures here are recorded
  // without stopping the test. A failed build gives a reading with no entries; callers must check
  // the entries before indexing them.
  test::ZipReading build(std::uint64_t limit, std::string_view summary = "Velnor 0.1.49\n") const {
    auto archive = build_diagnostics_zip(config(), summary, limit);
    // The streamed text is evaluated only when the check fails, so `error()` is not called on a
    // result that holds an archive.
    EXPECT_TRUE(archive) << archive.error().full_message();
    if (!archive) return {};
    auto reading = test::read_zip(*archive);
    EXPECT_TRUE(reading.faults.empty()) << testing::PrintToString(reading.faults);
    return reading;
  }

  test::TempDir dir_;
};

// A zip end record without a comment is 22 bytes, so `size() - 14` is its offset 8, where two
// little-endian 16-bit counts stand: entries on this disk and entries in total. The expected
// string needs its explicit length 4, because it contains zero bytes.
TEST_F(DiagnosticsArchiveTest, AMissingFolderIsMadeAndGivesTheSummaryAlone) {
  auto archive = build_diagnostics_zip(config(), "summary line\n", kExportTailLimit);
  ASSERT_TRUE(archive) << archive.error().full_message();
  EXPECT_TRUE(std::filesystem::is_directory(config()));
  const auto reading = test::read_zip(*archive);
  EXPECT_TRUE(reading.faults.empty()) << testing::PrintToString(reading.faults);
  ASSERT_EQ(names_of(reading), std::vector<std::string>{"system-summary.txt"});
  EXPECT_EQ(reading.entries[0].bytes, "summary line\n");
  // The end record counts the one entry.
  EXPECT_EQ(archive->substr(archive->size() - 14, 4), std::string("\x01\x00\x01\x00", 4));
  EXPECT_EQ(test::check_zip_on_host(*archive, {"system-summary.txt"}), "");
}

TEST_F(DiagnosticsArchiveTest, AllSevenEntriesComeInOrderAndTheKeysNeverLeave) {
  std::filesystem::create_directories(config());
  // Written in another order than the archive's.
  put("legal-acceptance.json", "{\"accepted\":true}");
  // The two key files and `other.txt` lie beside the listed files, so an archive that took in the
  // whole folder would fail the comparison of names.
  put("identity.json", "SECRET-IDENTITY");
  put("velnor-motion-trace.jsonl", "{\"t\":1}\n");
  put("brindlepot-debug.log", "debug\n");
  put("trusted_peers.json", "SECRET-PEERS");
  put("brindlepot.log", "info\n");
  put("desktop-preferences.json", "{}");
  put("brindlepot.toml", "device_name = \"pc\"\n");
  put("other.txt", "not listed");
  const std::string summary(70'000, 's');  // whole, far above nothing

  auto archive = build_diagnostics_zip(config(), summary, kFeedbackTailLimit);
  ASSERT_TRUE(archive) << archive.error().full_message();
  const auto reading = test::read_zip(*archive);
  EXPECT_TRUE(reading.faults.empty()) << testing::PrintToString(reading.faults);
  EXPECT_EQ(names_of(reading), kAllEntries);
  EXPECT_EQ(reading.entries[0].bytes, summary);
  EXPECT_EQ(reading.entries[1].bytes, "device_name = \"pc\"\n");
  EXPECT_EQ(reading.entries[6].bytes, "{\"accepted\":true}");
  EXPECT_EQ(archive->find("SECRET"), std::string::npos);
  // Entry names stand uncompressed in zip headers, so a plain search of the archive's bytes would
  // find them even where the contents are compressed.
  EXPECT_EQ(archive->find("identity.json"), std::string::npos);
  EXPECT_EQ(archive->find("trusted_peers.json"), std::string::npos);
  EXPECT_EQ(test::check_zip_on_host(*archive, kAllEntries), "");
}

TEST_F(DiagnosticsArchiveTest, ABigLogGivesItsTailAtTheFeedbackLimitAndAllOfItAtTheExportLimit) {
  std::filesystem::create_directories(config());
  // The log has 3,145,728 bytes and the feedback tail 2,097,152, so the expected part starts at
  // offset 1,048,576.
  const std::string log = numbered_bytes(3 * 1024 * 1024);
  put("brindlepot.log", log);

  const auto feedback = build(kFeedbackTailLimit);
  ASSERT_EQ(names_of(feedback), (std::vector<std::string>{"system-summary.txt", "brindlepot.log"}));
  EXPECT_EQ(feedback.entries[1].bytes.size(), 2'097'152u);
  // Comparing inside `EXPECT_TRUE` keeps a mismatch from printing megabytes of letters.
  EXPECT_TRUE(feedback.entries[1].bytes == log.substr(log.size() - 2'097'152)) << "the last 2 MiB";

  const auto exported = build(kExportTailLimit);
  ASSERT_EQ(exported.entries.size(), 2u);
  EXPECT_TRUE(exported.entries[1].bytes == log) << "the whole log";
}

// Something is there under a listed name, but it cannot be opened.
std::optional<std::string> make_unopenable(const std::filesystem::path& path, std::shared_ptr<void>& holder) {
#ifdef _WIN32
  test::write_file(path, "locked");
  // Share mode 0 refuses other opens for as long as this handle stays open, so the file exists but
  // reading it fails.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "could not lock the file";
  // The deleter closes the handle when the last owner goes, so the caller must keep `holder` alive
  // while the file is to stay locked.
  holder = std::shared_ptr<void>(handle, [](HANDLE h) { CloseHandle(h); });
  return std::nullopt;
#else
  holder.reset();
  std::error_code error;
  // A link that leads back to itself exists as a name but cannot be resolved, and no handle is
  // needed to keep it so. A returned text is the reason to skip the test; `nullopt` means that the
  // obstacle is in place.
  if (auto unsupported = test::make_link_loop(path, error)) return unsupported;
  if (error) return "could not make the link: " + error.message();
  return std::nullopt;
#endif
}

TEST_F(DiagnosticsArchiveTest, AListedFileThatCannotBeOpenedAbortsAndNothingIsWritten) {
  std::filesystem::create_directories(config());
  put("brindlepot.toml", "x = 1\n");
  // Lives to the end of the test body, so the lock covers both the build and the export, and is
  // released before the fixture's folder is destroyed.
  std::shared_ptr<void> holder;
  const auto path = config() / "brindlepot-debug.log";
  if (auto why = make_unopenable(path, holder)) GTEST_SKIP() << *why;

  const auto archive = build_diagnostics_zip(config(), "s", kFeedbackTailLimit);
  ASSERT_FALSE(archive);
  // `message()` is the outer context alone; the system's reason is further down the chain, which
  // is why the chain must have more than one link.
  EXPECT_EQ(archive.error().message(), "could not read " + core::path_display(path));
  ASSERT_TRUE(archive.error().error_code()) << archive.error().full_message();
  EXPECT_GT(archive.error().chain().size(), 1u) << "the system's text follows";

  const std::filesystem::path desktop = dir_ / "Desktop";
  std::filesystem::create_directories(desktop);
  // Offers the Desktop as the sole target, so checking that one folder is enough to show that the
  // failed export wrote nothing.
  struct DesktopOnly final : platform::KnownFolders {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> per_user_config_base() const override { return std::nullopt; }
    std::optional<std::filesystem::path> desktop() const override { return folder; }
    std::optional<std::filesystem::path> downloads() const override { return std::nullopt; }
    std::optional<std::filesystem::path> home() const override { return std::nullopt; }
  } folders;
  folders.folder = desktop;
  const test::FakeClock clock;
  const auto exported = export_diagnostics("s", config(), folders, clock);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(), "could not read " + core::path_display(path));
  EXPECT_TRUE(std::filesystem::is_empty(desktop)) << "no file, not even a temporary one";
}

TEST(DiagnosticsFileName, IsTheUtcMinuteOfTheWallClock) {
  struct Case {
    std::int64_t unix_seconds;
    const char* name;
  };
  // Seconds are dropped, not rounded: 23:59:30 stays 2359 and does not move into the next year. A
  // time before 1970 is held at the epoch, so -5 gives the same name as 0. The last row adds 9 h 5
  // min to midnight of a leap day and shows the zero padding in 0905.
  const Case cases[] = {
      {1'798'761'570, "Velnor-diagnostics-2026-12-31-2359.zip"},  // 23:59:30 UTC on 31 December
      {0, "Velnor-diagnostics-1970-01-01-0000.zip"},
      {-5, "Velnor-diagnostics-1970-01-01-0000.zip"},
      {951'782'400 + 3600 * 9 + 60 * 5, "Velnor-diagnostics-2000-02-29-0905.zip"},
  };
  for (const Case& c : cases) EXPECT_EQ(diagnostics_file_name(c.unix_seconds), c.name) << c.unix_seconds;
}

class ExportTest : public DiagnosticsArchiveTest {
 protected:
  std::filesystem::path made(std::string_view name) const {
    const auto folder = dir_ / name;
    std::filesystem::create_directories(folder);
    return folder;
  }

  // The clock counts microseconds: 1,798,761,570 seconds times 1,000,000.
  test::FakeClock clock_{1'798'761'570'000'000};  // 2026-12-31 23:59:30 UTC
  test::ChosenFolders folders_;
};

TEST_F(ExportTest, SavesToTheFirstFolderTheSystemGives) {
  const auto desktop = made("Desktop");
  const auto downloads = made("Downloads");
  const auto home = made("home");
  struct Case {
    bool desktop, downloads;
    std::filesystem::path expected_folder;
    ExportFolder expected_kind;
  };
  for (const Case& c :
       {Case{true, true, desktop, ExportFolder::Desktop}, Case{false, true, downloads, ExportFolder::Downloads},
        Case{false, false, home, ExportFolder::Home}}) {
    folders_.desktop_folder = c.desktop ? std::optional(desktop) : std::nullopt;
    folders_.downloads_folder = c.downloads ? std::optional(downloads) : std::nullopt;
    // Home is offered in every case, so the first two also show that it is passed over while an
    // earlier folder exists.
    folders_.home_folder = home;
    const auto saved = export_diagnostics("summary\n", config(), folders_, clock_);
    ASSERT_TRUE(saved) << saved.error().full_message();
    EXPECT_EQ(saved->file, c.expected_folder / "Velnor-diagnostics-2026-12-31-2359.zip");
    EXPECT_EQ(saved->folder, c.expected_kind);
    const auto reading = test::read_zip(test::read_file(saved->file));
    EXPECT_TRUE(reading.faults.empty());
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].bytes, "summary\n");
  }
}

TEST_F(ExportTest, ReplacesTheSameMinutesFileWhole) {
  folders_.desktop_folder = made("Desktop");
  // The old file is far longer than the new archive, so writing over it without truncation would
  // leave 'x' bytes behind the new end record.
  test::write_file(*folders_.desktop_folder / "Velnor-diagnostics-2026-12-31-2359.zip", std::string(100'000, 'x'));
  const auto saved = export_diagnostics("second\n", config(), folders_, clock_);
  ASSERT_TRUE(saved) << saved.error().full_message();
  const auto reading = test::read_zip(test::read_file(saved->file));
  EXPECT_TRUE(reading.faults.empty()) << testing::PrintToString(reading.faults);
}

TEST_F(ExportTest, NoFolderAndAnUnwritableFolderAreReported) {
  // `folders_` is still untouched here and so offers no folder. The full message equals the plain
  // text, which means that no cause is attached.
  const auto none = export_diagnostics("s", config(), folders_, clock_);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().full_message(), "could not find a Desktop, Downloads or home folder");

  // A folder that the system names but that does not exist is not created; the write fails and the
  // error carries the system's code.
  folders_.desktop_folder = dir_ / "no-such-folder";
  const auto path = *folders_.desktop_folder / "Velnor-diagnostics-2026-12-31-2359.zip";
  const auto failed = export_diagnostics("s", config(), folders_, clock_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "could not write " + core::path_display(path));
  EXPECT_TRUE(failed.error().error_code());
}

TEST(RevealInExplorer, AFailureOnlyLeavesADebugRecord) {
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous = core::log::set_sink(capture);
  const auto previous_level = core::log::min_level();
  // The record is written at Debug level, so a higher threshold would keep it from the sink.
  core::log::set_min_level(core::log::Level::Debug);
  platform::NoFileRevealer revealer;
  reveal_in_explorer("/somewhere/Velnor-diagnostics-2026-12-31-2359.zip", revealer);
  // Sink and level are restored before the first fatal check, because an ASSERT that fails returns
  // at once and would leave later tests logging into this capture.
  core::log::set_sink(previous);
  core::log::set_min_level(previous_level);
  const auto events = capture->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, core::log::Level::Debug);
  EXPECT_EQ(events[0].target, "brindlepot_app::diagnostics");
  EXPECT_EQ(events[0].message, "could not reveal the diagnostics file");
  EXPECT_NE(events[0].field("error"), nullptr);
}

}  // namespace
}  // namespace brindlepot::app
