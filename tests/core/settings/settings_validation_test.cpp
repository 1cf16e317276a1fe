#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/settings/config.h"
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
    {[](Config& c) { c.behaviour.edge_push_threshold_px = 0.0; }, "edge_push_threshold_px must be positive"},
    {[](Config& c) { c.behaviour.motion_scale = -1.0; }, "motion_scale must be positive"},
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

}  // namespace
}  // namespace brindlepot::core
