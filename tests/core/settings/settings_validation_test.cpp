#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "core/settings/config.h"
#include "support/file_util.h"
#include "support/settings_text.h"

namespace brindlepot::core {
namespace {

Config desk() {
  return Config::create("Desk", Role::Controller, ScreenArrangement::MacLeft);
}

std::string validation_text(const Config& config) {
  const auto valid = config.validate();
  if (valid) return "<valid>";
  const auto* error = valid.error().get_if<CoreError::Config>();
  return error != nullptr ? error->text : valid.error().message();
}

using Change = std::function<void(Config&)>;

// One way to fail each check, in the order the checks run.
const std::pair<Change, std::string> kChecksInOrder[] = {
    {[](Config& c) {
       c.keyboard.slots[6] = {KeyCode::A, std::nullopt};
     },
     std::string(kTriggerNotAllowedMessage)},
    {[](Config& c) { c.device_name = "   "; }, "device_name must not be empty"},
    {[](Config& c) { c.network.port = 0; }, "port must not be 0"},
    {[](Config& c) { c.network.listen_addr = *IpAddress::parse("203.0.113.5"); },
     "listen_addr 203.0.113.5 is a public address; Velnor only listens on the local network"},
    {[](Config& c) { c.network.heartbeat_timeout = c.network.heartbeat_interval; },
     "heartbeat_timeout must be greater than heartbeat_interval"},
    {[](Config& c) { c.network.outbound_queue_capacity = 0; }, "outbound_queue_capacity must be positive"},
    {[](Config& c) { c.network.reconnect_max_delay = std::chrono::milliseconds::max(); },
     "reconnect_max_delay must not exceed 1000000000000 ms"},
    {[](Config& c) { c.display.width = std::numeric_limits<double>::quiet_NaN(); },
     "display.width must be a finite number"},
    {[](Config& c) { c.behaviour.edge_push_threshold_px = 0.0; }, "edge_push_threshold_px must be positive"},
    {[](Config& c) { c.behaviour.entry_inset_px = std::numeric_limits<double>::infinity(); },
     "entry_inset_px must be a finite number"},
    {[](Config& c) { c.behaviour.motion_scale = -1.0; }, "motion_scale must be positive"},
    {[](Config& c) { c.clipboard.poll_interval = kMaxSettingsDuration + std::chrono::milliseconds(1); },
     "clipboard.poll_interval must not exceed 1000000000000 ms"},
    {[](Config& c) { c.clipboard.max_bytes = 1048577; }, "clipboard.max_bytes must not exceed 1048576 (1 MiB)"},
    {[](Config& c) { c.logging.level = "INFO"; }, "unknown log level INFO"},
};

TEST(SettingsValidation, ChecksRunInOrderAndTheFirstFailureDecides) {
  EXPECT_EQ(validation_text(desk()), "<valid>");
  const std::size_t count = std::size(kChecksInOrder);
  for (std::size_t first = 0; first < count; ++first) {
    // Break this check and every later one: this check's message must win.
    Config config = desk();
    for (std::size_t i = first; i < count; ++i) kChecksInOrder[i].first(config);
    EXPECT_EQ(validation_text(config), kChecksInOrder[first].second) << "check " << first + 1;
  }
}

TEST(SettingsValidation, ValuesAtTheEdges) {
  struct Case {
    Change change;
    std::string outcome;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {[](Config& c) { c.network.heartbeat_timeout = c.network.heartbeat_interval + std::chrono::milliseconds(1); },
       "<valid>"},
      {[](Config& c) { c.clipboard.max_bytes = 1048576; }, "<valid>"},
      {[](Config& c) { c.clipboard.max_bytes = 0; }, "<valid>"},
      {[](Config& c) { c.clipboard.poll_interval = std::chrono::milliseconds(0); }, "<valid>"},
      {[](Config& c) { c.network.discovery_port = 0; }, "<valid>"},
      {[](Config& c) { c.logging.level = "warn"; }, "<valid>"},
      {[](Config& c) { c.logging.level = "warning"; }, "unknown log level warning"},
      {[](Config& c) { c.logging.level = " info"; }, "unknown log level  info"},
      {[](Config& c) { c.behaviour.edge_push_threshold_px = 1e-300; }, "<valid>"},
      {[](Config& c) { c.behaviour.entry_inset_px = -5.0; }, "<valid>"},
      {[nan](Config& c) { c.behaviour.edge_push_threshold_px = nan; }, "edge_push_threshold_px must be positive"},
      {[nan](Config& c) { c.behaviour.motion_scale = nan; }, "motion_scale must be positive"},
      {[](Config& c) { c.device_name = std::string(64, 'x'); }, "<valid>"},
      {[](Config& c) { c.device_name = std::string(65, 'x'); }, "device_name must be 64 bytes or fewer"},
      {[](Config& c) { c.device_name = "Desk\t"; }, "device_name must not contain control characters"},
      // Disabled profiles are checked the same way.
      {[](Config& c) {
         c.keyboard.slots[1].action = KeyboardAction::Mute;
         c.keyboard.slots[4] = {KeyCode::F2, KeyboardAction::Calculator};
       },
       std::string(kDuplicateTriggerMessage)},
  };
  for (const Case& c : cases) {
    Config config = desk();
    c.change(config);
    EXPECT_EQ(validation_text(config), c.outcome);
  }
}

TEST(SettingsValidation, ListenAddressesOnTheLocalNetworkOnly) {
  for (const char* local :
       {"0.0.0.0", "10.1.2.3", "127.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.1.20", "169.254.10.1",
        "100.64.0.1", "100.127.255.255", "::", "::1", "fc00::1", "fd12::1", "fe80::1", "febf::1"}) {
    EXPECT_TRUE(is_local_listen_address(*IpAddress::parse(local))) << local;
  }
  for (const char* remote : {"100.128.0.1", "172.32.0.1", "192.169.0.1", "203.0.113.5", "8.8.8.8", "224.0.0.1",
                             "255.255.255.255", "fec0::1", "2001:db8::1", "::ffff:192.168.1.10", "::2", "ff02::1"}) {
    EXPECT_FALSE(is_local_listen_address(*IpAddress::parse(remote))) << remote;
  }
  Config config = desk();
  config.network.listen_addr = *IpAddress::parse("::ffff:192.168.1.10");
  EXPECT_EQ(validation_text(config),
            "listen_addr ::ffff:192.168.1.10 is a public address; Velnor only listens on the local network");
}

// A NaN written to the file as nan no longer loads.
TEST(SettingsValidation, ReadingEndsWithValidation) {
  const std::string behaviour =
      std::string(test::kRequiredLines) +
      "[behaviour]\nedge_push_threshold_px = nan\nentry_inset_px = 1.0\nemergency_hotkey = \"\"\nmotion_scale = 1.0\n";
  EXPECT_EQ(test::read_outcome(behaviour), "edge_push_threshold_px must be positive");
  EXPECT_EQ(test::read_outcome(std::string(test::kRequiredLines) + "[logging]\nlevel = \"Debug\"\n"),
            "unknown log level Debug");
  EXPECT_EQ(
      test::read_outcome(std::string(test::kRequiredLines) + "[clipboard]\npoll_interval = 0\nmax_bytes = 1048577\n"),
      "clipboard.max_bytes must not exceed 1048576 (1 MiB)");
}

// Values that each table reads but that would break the program where it uses them: a scale or
// position that is not finite, a duration that overflows once it is turned into nanoseconds.
TEST(SettingsValidation, ValuesThatWouldBreakTheProgramDoNotLoadAndNameTheirKey) {
  const auto network = [](std::string_view key, std::string_view value) {
    std::string table =
        "[network]\nlisten_addr = \"0.0.0.0\"\nport = 47921\ndiscovery_port = 47922\nheartbeat_interval = 1000\n"
        "heartbeat_timeout = 4000\nreconnect_initial_delay = 500\nreconnect_max_delay = 30000\n"
        "outbound_queue_capacity = 4096\n";
    const std::string line = std::string(key) + " = ";
    const std::size_t at = table.find(line) + line.size();
    return table.replace(at, table.find('\n', at) - at, value);
  };
  const auto behaviour = [](std::string_view key, std::string_view value) {
    std::string table =
        "[behaviour]\nedge_push_threshold_px = 12.0\nentry_inset_px = 1.0\nemergency_hotkey = \"\"\n"
        "motion_scale = 1.0\n";
    const std::string line = std::string(key) + " = ";
    const std::size_t at = table.find(line) + line.size();
    return table.replace(at, table.find('\n', at) - at, value);
  };
  const std::string too_long = "must not exceed 1000000000000 ms";
  const struct {
    std::string tables;
    std::string outcome;
  } cases[] = {
      {behaviour("motion_scale", "inf"), "motion_scale must be a finite number"},
      {behaviour("motion_scale", "-inf"), "motion_scale must be positive"},
      {behaviour("motion_scale", "1e300"), "<loaded>"},
      {behaviour("edge_push_threshold_px", "inf"), "edge_push_threshold_px must be a finite number"},
      {behaviour("entry_inset_px", "nan"), "entry_inset_px must be a finite number"},
      {behaviour("entry_inset_px", "-inf"), "entry_inset_px must be a finite number"},
      {"[display]\nwidth = nan\n", "display.width must be a finite number"},
      {"[display]\nheight = inf\n", "display.height must be a finite number"},
      {"[display]\nscale = -inf\n", "display.scale must be a finite number"},
      {"[display]\nwidth = 2560\nheight = 1440\nscale = 2.0\n", "<loaded>"},
      {network("heartbeat_timeout", "1000000000000"), "<loaded>"},
      {network("heartbeat_timeout", "1000000000001"), "heartbeat_timeout " + too_long},
      {network("heartbeat_timeout", "9300000000000"), "heartbeat_timeout " + too_long},
      {network("heartbeat_timeout", "9223372036854775807"), "heartbeat_timeout " + too_long},
      {network("reconnect_initial_delay", "9300000000000"), "reconnect_initial_delay " + too_long},
      {network("reconnect_max_delay", "9223372036854775807"), "reconnect_max_delay " + too_long},
      {network("reconnect_max_delay", "1000000000000"), "<loaded>"},
      {"[clipboard]\npoll_interval = 9223372036854775807\nmax_bytes = 0\n", "clipboard.poll_interval " + too_long},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::read_outcome(std::string(test::kRequiredLines) + c.tables), c.outcome) << c.tables;
  }
}

// A duration that paces a loop has a floor: at 0 the link dialed tens of thousands of times a
// second or beat its heart without pause. The initial back-off may not exceed the maximum.
TEST(SettingsValidation, DurationsThatPaceALoopHaveAFloor) {
  const auto with = [](std::string_view changes) {
    std::string text = std::string(test::kRequiredLines) +
                       "[network]\nlisten_addr = \"0.0.0.0\"\nport = 47921\ndiscovery_port = 47922\n"
                       "heartbeat_interval = 1000\nheartbeat_timeout = 4000\nreconnect_initial_delay = 500\n"
                       "reconnect_max_delay = 30000\noutbound_queue_capacity = 4096\n";
    // Each change is "key = value" and replaces that key's line.
    for (std::size_t start = 0; start < changes.size();) {
      const std::size_t end = std::min(changes.find(';', start), changes.size());
      const std::string change(changes.substr(start, end - start));
      const std::string line = change.substr(0, change.find(' ')) + " = ";
      const std::size_t at = text.find(line);
      text.replace(at, text.find('\n', at) - at, change);
      start = end + 1;
    }
    return text;
  };
  const struct {
    std::string changes;
    std::string outcome;
  } cases[] = {
      {"reconnect_initial_delay = 0;reconnect_max_delay = 0", "reconnect_initial_delay must be at least 10 ms"},
      {"reconnect_initial_delay = 9", "reconnect_initial_delay must be at least 10 ms"},
      {"reconnect_initial_delay = 10", "<loaded>"},
      {"reconnect_initial_delay = 10;reconnect_max_delay = 9", "reconnect_max_delay must be at least 10 ms"},
      {"reconnect_initial_delay = 10;reconnect_max_delay = 10", "<loaded>"},
      {"reconnect_initial_delay = 30001", "reconnect_initial_delay must not exceed reconnect_max_delay"},
      {"reconnect_initial_delay = 30000", "<loaded>"},
      {"heartbeat_interval = 0", "heartbeat_interval must be at least 100 ms"},
      {"heartbeat_interval = 99", "heartbeat_interval must be at least 100 ms"},
      {"heartbeat_interval = 100;heartbeat_timeout = 101", "<loaded>"},
      // The timeout check comes first among the settings' own checks.
      {"heartbeat_interval = 0;heartbeat_timeout = 0", "heartbeat_timeout must be greater than heartbeat_interval"},
      // A value over the ceiling is named before a floor further down the list.
      {"heartbeat_interval = 0;reconnect_max_delay = 1000000000001",
       "reconnect_max_delay must not exceed 1000000000000 ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::read_outcome(with(c.changes)), c.outcome) << c.changes;
}

// Files of a few kilobytes whose one long value the refusal quotes (they also seed the settings
// fuzz target): the refusal shows its first characters only.
TEST(SettingsValidation, ARefusalQuotesALongValueCutShort) {
  const struct {
    std::string file;
    std::string starts;
  } cases[] = {
      {"long_layout.toml", "unknown variant `" + std::string(200, 'q') + "\u2026`, expected "},
      {"long_log_level.toml", "unknown log level "},
  };
  for (const auto& c : cases) {
    const std::string text = test::read_file(std::filesystem::path(VELNOR_SETTINGS_SEED_DIR) / c.file);
    ASSERT_GT(text.size(), 4000u) << c.file;
    const auto config = Config::from_toml_str(text);
    ASSERT_FALSE(config) << c.file;
    const std::string refusal = config.error().message();
    EXPECT_LE(refusal.size(), 2048u) << c.file;
    EXPECT_NE(refusal.find(c.starts), std::string::npos) << refusal.substr(0, 300);
    EXPECT_TRUE(refusal.find("\u2026") != std::string::npos) << refusal.substr(0, 300);
  }
  // The level is cut by characters, never inside one.
  Config config = desk();
  config.logging.level = std::string(300, 'x') + "\u00e9";
  EXPECT_EQ(validation_text(config), "unknown log level " + std::string(200, 'x') + "\u2026");
  config.logging.level = std::string(199, 'x') + "\u00e9\u00e9";
  EXPECT_EQ(validation_text(config), "unknown log level " + std::string(199, 'x') + "\u00e9\u2026");
}

TEST(SettingsValidation, AnIntervalBeyondTheLimitIsNamedBeforeTheTimeoutBehindIt) {
  Config config = desk();
  config.network.heartbeat_interval = kMaxSettingsDuration + std::chrono::milliseconds(1);
  config.network.heartbeat_timeout = kMaxSettingsDuration + std::chrono::milliseconds(2);
  EXPECT_EQ(validation_text(config), "heartbeat_interval must not exceed 1000000000000 ms");
}

}  // namespace
}  // namespace brindlepot::core
