#include "app/interface/state/connect_rule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/fake_clock.h"
#include "support/found_peer.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using net::ConnectionState;

const net::DiscoveredPeer kStudio =
    test::found_peer("0123456789abcdef", "Studio Mac", core::IpAddress::v4(192, 168, 1, 20));
const net::DiscoveredPeer kLaptop =
    test::found_peer("fedcba9876543210", "Laptop", core::IpAddress::v4(192, 168, 1, 31));

core::Config settings_with_peer(std::optional<std::string> peer_addr) {
  core::Config settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  settings.network.peer_addr = std::move(peer_addr);
  return settings;
}

TEST(ConnectTarget, PendingRouteWinsOverTheStoredAddress) {
  DesktopApp app;
  EXPECT_EQ(current_connect_target(app), std::nullopt);
  app.settings = settings_with_peer(std::nullopt);
  EXPECT_EQ(current_connect_target(app), std::nullopt);
  // The stored text is compared as written, not parsed.
  app.settings = settings_with_peer("192.168.001.20:47921");
  EXPECT_EQ(current_connect_target(app), "192.168.001.20:47921");
  app.pending_route = PendingRoute{kStudio.beacon.device_id, kStudio.dial_address()};
  EXPECT_EQ(current_connect_target(app), "192.168.1.20:47921");
}

TEST(ConnectTarget, IPv6RouteMatchesTheDiallingText) {
  const auto v6 = net::parse_ip_address("fe80::1");
  ASSERT_TRUE(v6);
  const net::DiscoveredPeer peer = test::found_peer("0123456789abcdef", "Studio Mac", *v6);
  DesktopApp app;
  app.settings = settings_with_peer(std::nullopt);
  app.pending_route = PendingRoute{peer.beacon.device_id, peer.dial_address()};
  EXPECT_EQ(current_connect_target(app), "[fe80::1]:47921");
  EXPECT_EQ(current_connect_target(app), peer.connect_address());
}

// The verdict for choosing the computer that is already the pending route, by state and age.
TEST(ConnectRule, SameComputerByStateAndAgeOfTheStart) {
  const struct {
    RuntimeStatus runtime;
    ConnectionState link;
    std::chrono::milliseconds since_start;
    ConnectVerdict verdict;
  } cases[] = {
      {RuntimeStatus::Starting, ConnectionState::Idle, 0ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Starting, ConnectionState::Idle, 11'999ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Starting, ConnectionState::Idle, 12'000ms, ConnectVerdict::Restart},
      {RuntimeStatus::Running, ConnectionState::Listening, 1'000ms, ConnectVerdict::Restart},
      {RuntimeStatus::Running, ConnectionState::Listening, 12'000ms, ConnectVerdict::Restart},
      {RuntimeStatus::Running, ConnectionState::Connecting, 5'000ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Running, ConnectionState::Handshaking, 11'999ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Running, ConnectionState::Handshaking, 12'000ms, ConnectVerdict::Restart},
      {RuntimeStatus::Running, ConnectionState::Failed, 1'000ms, ConnectVerdict::Restart},
      {RuntimeStatus::Running, ConnectionState::Pairing, 3'600'000ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Running, ConnectionState::Connected, 3'600'000ms, ConnectVerdict::AlreadyTrying},
      {RuntimeStatus::Starting, ConnectionState::Connected, 3'600'000ms, ConnectVerdict::AlreadyTrying},
      // A runtime that is not running is never already trying.
      {RuntimeStatus::Stopped, ConnectionState::Connected, 0ms, ConnectVerdict::Restart},
      {RuntimeStatus::Error, ConnectionState::Pairing, 0ms, ConnectVerdict::Restart},
  };
  test::FakeClock clock;
  for (const auto& c : cases) {
    DesktopApp app;
    app.settings = settings_with_peer(std::nullopt);
    app.pending_route = PendingRoute{kStudio.beacon.device_id, kStudio.dial_address()};
    app.runtime_status = c.runtime;
    app.link_status.state = c.link;
    app.runtime_started_at = clock.now();
    EXPECT_EQ(decide_connect(app, kStudio, clock.now() + c.since_start), c.verdict)
        << static_cast<int>(c.runtime) << " " << net::connection_state_name(c.link) << " " << c.since_start.count();
  }
}

TEST(ConnectRule, AnotherComputerRestartsAndNothingHappensWithoutSettings) {
  test::FakeClock clock;
  DesktopApp app;
  app.runtime_status = RuntimeStatus::Running;
  app.link_status.state = ConnectionState::Connected;
  app.runtime_started_at = clock.now();
  app.pending_route = PendingRoute{kStudio.beacon.device_id, kStudio.dial_address()};
  EXPECT_EQ(decide_connect(app, kLaptop, clock.now()), ConnectVerdict::Ignore);
  EXPECT_EQ(decide_connect(app, kStudio, clock.now()), ConnectVerdict::AlreadyTrying);

  app.settings = settings_with_peer(kStudio.connect_address());
  EXPECT_EQ(decide_connect(app, kLaptop, clock.now()), ConnectVerdict::Restart);
  // Without a pending route the stored address is the target.
  app.pending_route.reset();
  EXPECT_EQ(decide_connect(app, kStudio, clock.now()), ConnectVerdict::AlreadyTrying);
  // The same computer at another port is another target.
  EXPECT_EQ(decide_connect(
                app, test::found_peer("0123456789abcdef", "Studio Mac", core::IpAddress::v4(192, 168, 1, 20), 47999),
                clock.now()),
            ConnectVerdict::Restart);
}

TEST(ConnectRule, NoRecordedStartIsNotRecent) {
  test::FakeClock clock;
  DesktopApp app;
  app.settings = settings_with_peer(kStudio.connect_address());
  app.runtime_status = RuntimeStatus::Starting;
  EXPECT_EQ(decide_connect(app, kStudio, clock.now()), ConnectVerdict::Restart);
  // A start stamped after now counts as just now.
  app.runtime_started_at = clock.now() + 5s;
  EXPECT_EQ(decide_connect(app, kStudio, clock.now()), ConnectVerdict::AlreadyTrying);
}

}  // namespace
}  // namespace brindlepot::app
