/*
 * Checks how the settings record travels to TOML text and back, to disk and back, and which
 * messages come out when it cannot. Many cases start from the desk() record, change a few fields,
 * render or save it, and compare the reread record or the exact text. Text that should be refused
 * mostly goes through read_outcome, which gives the message with its position or table path. The
 * tests that touch the disk work in a temporary directory, and the last one runs two threads over
 * one file to show that the lock has to span load, change and save together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/settings/config.h"
#include "core/base/io_error.h"
#include "support/file_util.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"

namespace brindlepot::core {
namespace {

using test::kRequiredLines;
using test::read_outcome;

std::string slot_sections(int from, int to) {
  std::string out;
  for (int n = from; n <= to; ++n) out += "\n[[keyboard.slots]]\ntrigger = \"F" + std::to_string(n) + "\"\n";
  return out;
}

// The top-level keys have to come before the first header, since TOML assigns a key to the latest
// table opened. Values that are not set, such as the peer address or the log file, have no line,
// yet [display] keeps its header with nothing below it. The blank line before each slot comes from
// slot_sections.
const std::string kDefaultText = R"(device_name = "Desk"
role = "controller"
source_revision = 0
layout = "mac-left"
layout_revision = 0
shared_revision = 0

[network]
listen_addr = "0.0.0.0"
port = 47921
enable_discovery = true
discovery_port = 47922
heartbeat_interval = 1000
heartbeat_timeout = 4000
reconnect_initial_delay = 500
reconnect_max_delay = 30000
outbound_queue_capacity = 4096

[display]

[behaviour]
edge_push_threshold_px = 12.0
entry_inset_px = 1.0
emergency_hotkey = "ctrl+alt+shift+escape"
motion_scale = 1.0

[clipboard]
enabled = true
poll_interval = 400
max_bytes = 1048576

[logging]
level = "info"
json = false

[keyboard]
enabled = false
)" + slot_sections(1, 12) + R"(
[dictation]
model = "Balanced"
)";

Config desk() {
  return Config::create("Desk", Role::Controller, ScreenArrangement::MacLeft);
}

// Gives the bare text of a Config error. An error of another kind falls back to message(), so a
// failed comparison shows what went wrong instead of reading through a null pointer.
std::string config_error_text(const std::expected<Config, CoreError>& result) {
  if (result) return "<loaded>";
  const auto* error = result.error().get_if<CoreError::Config>();
  return error != nullptr ? error->text : result.error().message();
}

TEST(SettingsFile, DefaultRecordIsWrittenInTheFixedLayoutAndReadsBackEqual) {
  const auto text = desk().to_toml_string();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kDefaultText);
  // These figures pin the expected text as well: if the writer and kDefaultText were changed
  // together, the comparison above would still pass.
  EXPECT_EQ(text->size(), 1083u);
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 76);
  EXPECT_EQ(Config::from_toml_str(*text), desk());
  // The three required keys alone give the same record: every table takes its default.
  EXPECT_EQ(Config::from_toml_str(kRequiredLines), desk());
}

TEST(SettingsFile, EveryKindOfValueSurvivesSaveAndLoad) {
  Config config = Config::create("  Two  words  ", Role::Receiver, ScreenArrangement::WindowsLeft);
  config.source_revision = 1700000000123;
  // This is 2^63 - 1, the largest signed 64-bit integer, and therefore the last value that must
  // still be written.
  config.layout_revision = 9223372036854775807ULL;
  config.shared_revision = 42;
  config.network.listen_addr = *IpAddress::parse("fe80::1");
  config.network.peer_addr = "192.168.1.20:47921";
  config.network.enable_discovery = false;
  config.network.heartbeat_interval = std::chrono::milliseconds(1500);
  config.display.width = 1920;
  config.display.scale = 1.25;
  // The quotes and the tab need escaping in a TOML string, and 0.1 has no exact binary form, so it
  // compares equal only if enough digits are written.
  config.behaviour.emergency_hotkey = "say \"hi\"\tnow";
  config.behaviour.motion_scale = 0.1;
  config.clipboard.enabled = false;
  config.clipboard.poll_interval = std::chrono::milliseconds(0);
  config.logging = {"debug", true, std::filesystem::path(u8"C:\\logs\\app.log")};
  config.keyboard.enabled = true;
  config.keyboard.slots[0] = {KeyCode::PrintScreen, KeyboardAction::ScreenshotArea};
  config.keyboard.slots[4] = {KeyCode::F5, KeyboardAction::Dictate};
  config.dictation = {MicrophoneChoice{MicrophoneComputer::This, "USB Microphone"}, DictationQuality::Accurate};

  const auto text = config.to_toml_string();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[display]\nwidth = 1920.0\nscale = 1.25\n\n[behaviour]"), std::string::npos) << *text;
  // The path is written in single quotes, a TOML literal string, where a backslash stands for
  // itself and needs no escape.
  EXPECT_NE(text->find("logging]\nlevel = \"debug\"\njson = true\nfile = 'C:\\logs\\app.log'\n"), std::string::npos);
  EXPECT_NE(text->find("[[keyboard.slots]]\ntrigger = \"PrintScreen\"\naction = \"ScreenshotArea\"\n"),
            std::string::npos);
  // The model line precedes the microphone section; written after that header, it would be read as
  // a key of the microphone.
  EXPECT_TRUE(text->ends_with(
      "[dictation]\nmodel = \"Accurate\"\n\n[dictation.microphone]\ncomputer = \"This\"\nname = \"USB Microphone\"\n"))
      << *text;
  EXPECT_EQ(Config::from_toml_str(*text), config);
}

TEST(SettingsFile, AnUnknownKeyTriggerIsASectionOfItsOwnAfterItsSlot) {
  Config config = desk();
  config.keyboard.slots[2] = {KeyCode::unknown(5), std::nullopt};
  config.keyboard.slots[3] = {KeyCode::unknown(4294967295u), KeyboardAction::Mute};
  const auto text = config.to_toml_string();
  ASSERT_TRUE(text);
  // The action of a slot is written before its trigger header, because a later line would belong
  // to the trigger table. The header itself attaches to the latest [[keyboard.slots]] element,
  // which is why each section directly follows its own slot. 4294967295 is the largest 32-bit
  // number.
  EXPECT_NE(text->find("trigger = \"F2\"\n\n[[keyboard.slots]]\n\n[keyboard.slots.trigger]\nUnknown = 5\n\n"
                       "[[keyboard.slots]]\naction = \"Mute\"\n\n[keyboard.slots.trigger]\nUnknown = 4294967295\n\n"
                       "[[keyboard.slots]]\ntrigger = \"F5\"\n"),
            std::string::npos)
      << *text;
  // Unknown keys are not allowed triggers, so the file is read but refused by validation.
  EXPECT_EQ(config_error_text(Config::from_toml_str(*text)), kTriggerNotAllowedMessage);
}

TEST(SettingsFile, UnsignedValuesTheFileCannotHoldAreRefusedByName) {
  struct Case {
    void (*set)(Config&);
    std::string_view key;
  };
  // This is 2^63, one more than a signed 64-bit TOML integer can hold, and ~0ULL is 2^64 - 1.
  // Being constexpr, the constant can be used in the lambdas without a capture, which lets them
  // convert to plain function pointers.
  constexpr std::uint64_t kTooLarge = 9223372036854775808ULL;
  const Case cases[] = {
      {[](Config& c) { c.source_revision = kTooLarge; }, "source_revision"},
      {[](Config& c) { c.layout_revision = kTooLarge; }, "layout_revision"},
      {[](Config& c) { c.shared_revision = ~0ULL; }, "shared_revision"},
      {[](Config& c) { c.network.outbound_queue_capacity = kTooLarge; }, "network.outbound_queue_capacity"},
      {[](Config& c) { c.clipboard.max_bytes = ~0ULL; }, "clipboard.max_bytes"},
  };
  for (const Case& c : cases) {
    Config config = desk();
    c.set(config);
    const auto text = config.to_toml_string();
    ASSERT_FALSE(text) << c.key;
    const auto* error = text.error().get_if<CoreError::Config>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text.starts_with(std::string(c.key) + " is ")) << error->text;
    EXPECT_NE(error->text.find("9223372036854775807"), std::string::npos) << error->text;
  }
}

// Windows paths are UTF-16, so a lone surrogate makes one that has no Unicode text; elsewhere the
// byte 0xFF does, as it never occurs in UTF-8.
TEST(SettingsFile, ALogPathThatIsNotUnicodeCannotBeRendered) {
#ifdef _WIN32
  const std::filesystem::path file(std::wstring(L"log\xD800.txt"));
#else
  const std::filesystem::path file("log\xFF.txt");
#endif
  Config config = desk();
  config.logging.file = file;
  const auto text = config.to_toml_string();
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), CoreError(CoreError::Config{"path contains invalid UTF-8 characters"}));
}

TEST(SettingsFile, LegacyNetworkKeysAreRemovedBeforeReading) {
  // The text holds peer_device_id in every case and must still load, so that key is dropped
  // whatever the route mode says. enable_discovery is left out because it has a default.
  const std::string network =
      "[network]\nlisten_addr = \"0.0.0.0\"\nport = 47921\ndiscovery_port = 47922\nheartbeat_interval = 1000\n"
      "heartbeat_timeout = 4000\nreconnect_initial_delay = 500\nreconnect_max_delay = 30000\n"
      "outbound_queue_capacity = 4096\npeer_addr = \"10.0.0.2:47921\"\npeer_device_id = \"00ff\"\n";
  struct Case {
    std::string route_mode;  // the line's value, or empty for no line
    bool peer_addr_kept;
  };
  // Only the exact string "auto" takes the peer address away. "Auto" differs in case and 1 is not
  // a string, yet route_mode itself is accepted and dropped in both.
  const Case cases[] = {{"\"auto\"", false}, {"\"manual\"", true}, {"\"Auto\"", true}, {"1", true}, {"", true}};
  for (const Case& c : cases) {
    std::string text = std::string(kRequiredLines) + network;
    // The text so far ends inside [network], so the appended line becomes a key of that table.
    if (!c.route_mode.empty()) text += "route_mode = " + c.route_mode + "\n";
    const auto config = Config::from_toml_str(text);
    ASSERT_TRUE(config) << c.route_mode << ": " << config.error().message();
    EXPECT_EQ(config->network.peer_addr.has_value(), c.peer_addr_kept) << c.route_mode;
  }
  // Only the network table is cleaned.
  const std::string_view top_level_list =
      ", expected one of `device_name`, `role`, `source_revision`, `layout`, `layout_revision`, `shared_revision`, "
      "`network`, `display`, `behaviour`, `clipboard`, `logging`, `keyboard`, `dictation`\n";
  EXPECT_EQ(read_outcome(std::string(kRequiredLines) + "route_mode = \"auto\"\n"),
            "unknown field `route_mode`" + std::string(top_level_list));
  EXPECT_EQ(read_outcome(std::string(kRequiredLines) + "peer_device_id = \"x\"\n"),
            "unknown field `peer_device_id`" + std::string(top_level_list));
  EXPECT_EQ(
      read_outcome(std::string(kRequiredLines) + "[clipboard]\npoll_interval = 1\nmax_bytes = 1\nroute_mode = 1\n"),
      "unknown field `route_mode`, expected one of `enabled`, `poll_interval`, `max_bytes`\nin `clipboard`\n");
  // A network value that is not a table is left alone and refused by its reader.
  EXPECT_EQ(read_outcome(std::string(kRequiredLines) + "network = 5\n"),
            "invalid type: integer `5`, expected struct NetworkConfig\nin `network`\n");
}

TEST(SettingsFile, SyntaxErrorsArePositioned) {
  EXPECT_EQ(read_outcome("device_name = \"Desk\"\nrole = ?\n"),
            "TOML parse error at line 2, column 8\n"
            "  |\n"
            "2 | role = ?\n"
            "  |        ^\n"
            "Error while parsing value: could not determine value type\n");
  // Columns count characters; the carets cover the bytes of the faulty one.
  EXPECT_EQ(read_outcome("\xC3\xA9 = 1"),
            "TOML parse error at line 1, column 1\n"
            "  |\n"
            "1 | \xC3\xA9 = 1\n"
            "  | ^^\n"
            "Error while parsing root table: expected keys, tables, whitespace or comments, saw '\xC3\xA9'\n");
  const std::string duplicate = read_outcome("a = 1\n\n\n\n\n\n\n\n\n\na = 2\n");
  EXPECT_TRUE(duplicate.starts_with("TOML parse error at line 11, column 5\n   |\n11 | a = 2\n   |     ^\n"))
      << duplicate;
  // A fault at the end of a line still gets one caret.
  EXPECT_TRUE(read_outcome("[network\n")
                  .starts_with("TOML parse error at line 1, column 9\n  |\n1 | [network\n  |         ^\n"));
}

// The n-th line of a text, without its line break.
std::string line_of(const std::string& text, std::size_t n) {
  // Lines count from zero, so 2 is the quoted source line and 3 the carets below it. The text
  // needs at least n line breaks, because npos + 1 wraps to 0 and the search would start again at
  // the top.
  std::size_t begin = 0;
  for (std::size_t i = 0; i < n; ++i) begin = text.find('\n', begin) + 1;
  return text.substr(begin, text.find('\n', begin) - begin);
}

TEST(SettingsFile, ALongLineIsQuotedAsAWindowAroundTheFault) {
  // A 10 MB line of garbage: the text no longer grows with the line.
  const std::string huge = read_outcome("role = " + std::string(10'000'000, '?'));
  EXPECT_LT(huge.size(), 600u) << huge.size();
  // The seven characters of "role = " and 73 question marks make 80; the window begins at the
  // start of the line, so only its end is marked as cut.
  EXPECT_EQ(line_of(huge, 2), "1 | role = " + std::string(73, '?') + "\u2026");
  EXPECT_EQ(line_of(huge, 3), "  |        ^");

  // Far into a line, the window starts with "…" too and the caret still stands under the fault.
  std::string list = "a = [";
  // Five characters and 1000 times three more put the question mark in column 3006, far beyond the
  // 80 characters quoted above.
  for (int i = 0; i < 1000; ++i) list += "1, ";
  list += "?, 2, 3]";
  const std::string mid = read_outcome(list);
  const std::string shown = line_of(mid, 2);
  const std::string carets = line_of(mid, 3);
  ASSERT_TRUE(shown.starts_with("1 | \u2026")) << mid;
  EXPECT_EQ(shown.find('?'), carets.find('^') + 2) << mid;  // "…" is 3 bytes but one column
  EXPECT_LT(mid.size(), 600u);

  // A message that repeats a long key is cut as well.
  const std::string key(5'000, 'k');
  const std::string redefined = read_outcome("[" + key + "]\n[" + key + "]\n");
  EXPECT_TRUE(redefined.starts_with("TOML parse error at line 2, column ")) << redefined;
  EXPECT_LT(redefined.size(), 1'200u) << redefined;
}

TEST(SettingsFile, ALongValueOrKeyIsQuotedCut) {
  const std::string long_text(5'000, 'x');
  const std::string cut = std::string(200, 'x') + "\u2026";
  EXPECT_EQ(read_outcome("display = \"" + long_text + "\"\n"),
            "invalid type: string \"" + cut + "\", expected struct DisplayConfig\nin `display`\n");
  const std::string unknown = read_outcome("[network]\n" + long_text + " = 1\n");
  EXPECT_TRUE(unknown.starts_with("unknown field `" + cut + "`, expected ")) << unknown.substr(0, 400);
  EXPECT_LT(unknown.size(), 1'000u);
  // Short ones are quoted whole, as before.
  EXPECT_TRUE(read_outcome("[network]\nport_x = 1\n").starts_with("unknown field `port_x`, expected "));
}

TEST(SettingsFile, AByteOrderMarkIsSkipped) {
  EXPECT_EQ(Config::from_toml_str("\xEF\xBB\xBF" + std::string(kRequiredLines)), desk());
}

TEST(SettingsFile, SaveCreatesFoldersAndLoadReadsItBack) {
  const test::TempDir dir;
  const auto path = dir / "a" / "b" / "brindlepot.toml";
  ASSERT_TRUE(desk().save(path));
  EXPECT_EQ(test::read_file(path), kDefaultText);
  EXPECT_EQ(Config::load(path), desk());
  // Only the settings file is left in the folder: the temporary file was moved over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST(SettingsFile, SaveDoesNotValidateButTheFileThenDoesNotLoad) {
  const test::TempDir dir;
  const auto path = dir / "brindlepot.toml";
  const Config config = Config::create(std::string(65, 'x'), Role::Controller, ScreenArrangement::MacLeft);
  // The name is one byte over the limit and save still succeeds. A caller that needs a file that
  // loads again has to validate the record before saving it.
  ASSERT_TRUE(config.save(path));
  EXPECT_EQ(config_error_text(Config::load(path)), "device_name must be 64 bytes or fewer");
}

TEST(SettingsFile, AFailedSaveLeavesThePreviousFile) {
  const test::TempDir dir;
  const auto path = dir / "brindlepot.toml";
  ASSERT_TRUE(desk().save(path));
  Config broken = desk();
  broken.shared_revision = ~0ULL;
  EXPECT_FALSE(broken.save(path));
  EXPECT_EQ(test::read_file(path), kDefaultText);

  // A folder where the file should be: the replace fails and nothing is left behind.
  const auto folder_path = dir / "taken";
  std::filesystem::create_directory(folder_path);
  test::write_file(folder_path / "keep", "x");
  const auto saved = desk().save(folder_path);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), CoreError::Kind::Io);
  // The two entries are the settings file and the folder; a third would be a temporary file left
  // by the failed save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SettingsFile, LoadFailuresAreIoErrors) {
  const test::TempDir dir;
  const auto missing = Config::load(dir / "brindlepot.toml");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), CoreError(std::make_error_code(std::errc::no_such_file_or_directory)));
  EXPECT_EQ(missing.error().message(),
            "i/o error: " + std::make_error_code(std::errc::no_such_file_or_directory).message());

  const auto path = dir / "latin1.toml";
  // The byte E9 opens a three-byte sequence in UTF-8, but a line break follows it. It stands in a
  // TOML comment, so the encoding of the whole file is checked and not just that of the values.
  test::write_file(path, std::string(kRequiredLines) + "# caf\xE9\n");
  const auto latin1 = Config::load(path);
  ASSERT_FALSE(latin1);
  EXPECT_EQ(latin1.error(), CoreError(make_error_code(IoErrc::InvalidUtf8)));
  EXPECT_EQ(latin1.error().message(), "i/o error: stream did not contain valid UTF-8");
  // The library's own code also compares equal to the standard condition, so callers can test for
  // it without knowing IoErrc.
  EXPECT_EQ(make_error_code(IoErrc::InvalidUtf8), std::errc::illegal_byte_sequence);
}

TEST(SettingsFile, CloneIsIndependent) {
  Config original = desk();
  Config copy = original.clone();
  copy.device_name = "Other";
  copy.logging.file = "x.log";
  original.network.peer_addr = "10.0.0.1:1";
  EXPECT_EQ(original.device_name, "Desk");
  EXPECT_FALSE(original.logging.file);
  EXPECT_FALSE(copy.network.peer_addr);
}

// The runtime's re-read, change, save: two threads, each bumping its own revision under the
// guard, never lose each other's change.
TEST(SettingsFile, TheGuardSerialisesReadChangeSave) {
  const test::TempDir dir;
  const auto path = dir / "brindlepot.toml";
  ASSERT_TRUE(desk().save(path));
  constexpr int kRounds = 25;
  // Each save writes the whole record, including the revision the other thread counts. Without the
  // guard, a save based on an older load would put back the other counter's earlier value. The
  // member pointer selects which revision this thread raises.
  auto bump = [&path](std::uint64_t Config::*revision) {
    for (int i = 0; i < kRounds; ++i) {
      const auto guard = Config::lock_settings_file();
      auto config = Config::load(path);
      // A failed assertion leaves only the lambda and so ends this thread early; the counts
      // compared at the end would then fall short.
      ASSERT_TRUE(config);
      config.value().*revision += 1;
      ASSERT_TRUE(config->save(path, guard));
    }
  };
  {
    // The thread that holds a guard may still use the save that locks by itself.
    const auto guard = Config::lock_settings_file();
    // This save takes the lock a second time on the same thread, so it would hang here if the lock
    // could not be re-entered.
    ASSERT_TRUE(Config::load(path)->save(path));
  }
  // The guard of the block above has been released by now. Were it still held, the threads would
  // wait for it while join waited for them.
  std::vector<std::thread> threads;
  threads.emplace_back(bump, &Config::layout_revision);
  threads.emplace_back(bump, &Config::shared_revision);
  for (auto& thread : threads) thread.join();
  const auto final_config = Config::load(path);
  ASSERT_TRUE(final_config);
  EXPECT_EQ(final_config->layout_revision, kRounds);
  EXPECT_EQ(final_config->shared_revision, kRounds);
}

}  // namespace
}  // namespace brindlepot::core
