/*
 * Checks what choosing a found computer does to the app, mostly by calling apply_connect_rule
 * directly and then reading what the scripted runtime and discovery recorded. The outcome turns on
 * which computer was chosen before, how long ago the runtime started and what the link is doing:
 * either a notice says the attempt is already under way, or both services start again with the new
 * route. The fixture's fake clock lets a test stand exactly on a time limit. The last test goes
 * through the drawn card instead and clicks its button.
 */
#include "app/interface/widgets/computers_card.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/interface/kit/ui.h"
#include "app/interface/state/connect_rule.h"
#include "app/interface/widgets/connection_card.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/found_peer.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using net::ConnectionState;

net::DiscoveredPeer found(const std::string& device_id, const std::string& name, std::uint8_t host) {
  return test::found_peer(device_id, name, core::IpAddress::v4(192, 168, 1, host));
}

const net::DiscoveredPeer kStudio = found("0123456789abcdef", "Studio Mac", 20);
const net::DiscoveredPeer kLaptop = found("fedcba9876543210", "Laptop", 31);
// The route a choice of kStudio must produce: the same device id and address, with port 47921. It
// repeats kStudio's values by hand, so the two must change together.
const PendingRoute kStudioRoute{"0123456789abcdef", net::SocketAddress(core::IpAddress::v4(192, 168, 1, 20), 47921)};

// Settings and the agreement, the runtime and discovery scripted, time on a fake clock.
class ComputersCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.agreement_accepted = true;
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(dir.path());
  }

  // Stands where a first choice of the Studio Mac left things: its route pending, the runtime
  // started now and discovery running.
  void already_chose_the_studio() {
    // The route is set before the runtime starts, so that the recorded first start already carries
    // it.
    app.pending_route = kStudioRoute;
    app.start_discovery();
    app.start_runtime();
    // A failed ASSERT leaves only this helper; the calling test would still run on from there.
    ASSERT_EQ(runtime.starts().size(), 1u);
    ASSERT_EQ(discovery.starts().size(), 1u);
    // Emptied so that a notice seen later must come from the choice under test.
    app.notice.reset();
  }

  // Counts the start made by already_chose_the_studio plus exactly one more, so it is meaningful
  // only after that helper has run.
  bool restarted() const { return runtime.starts().size() == 2 && discovery.starts().size() == 2; }

  // The order of declaration matters: app points at clock, and runtime and discovery are built on
  // app, so each is constructed after what it uses and destroyed before it.
  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
};

// The limit is 12 s from the start and belongs to the restarting side: at 11,999 ms the choice
// only sets a notice, at 12,000 ms the same choice restarts both services.
TEST_F(ComputersCardTest, TheSameComputerWhileStartingIsAlreadyBeingTried) {
  already_chose_the_studio();
  clock.advance(11'999ms);
  apply_connect_rule(app, kStudio);
  EXPECT_EQ(app.notice, "Velnor is already trying to connect to Studio Mac…");
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(discovery.starts().size(), 1u);
  EXPECT_TRUE(discovery.running());

  // Also shows that the first choice left the start time alone. Had it moved the start to 11,999
  // ms, only 1 ms would have passed here and nothing would restart.
  clock.advance(1ms);
  apply_connect_rule(app, kStudio);
  EXPECT_TRUE(restarted());
  EXPECT_EQ(app.notice, "Connecting to Studio Mac…");
}

// A runtime that is up but has found no peer counts as an attempt too, and gives way once 12 s
// have passed.
TEST_F(ComputersCardTest, AnOldStartWhileOnlyListeningRestarts) {
  already_chose_the_studio();
  app.runtime_status = RuntimeStatus::Running;
  app.link_status.state = ConnectionState::Listening;
  clock.advance(12s);
  apply_connect_rule(app, kStudio);
  EXPECT_TRUE(restarted());
  // Index 0 is the helper's start and index 1 the restart.
  EXPECT_EQ(runtime.starts()[1].pending_route, kStudioRoute);
  // The start time moves to the restart, so the 12 s are counted afresh from here.
  EXPECT_EQ(app.runtime_started_at, clock.now());
  EXPECT_TRUE(discovery.running());
  EXPECT_EQ(app.notice, "Connecting to Studio Mac…");
}

// Once the link has got as far as pairing, age no longer matters. Both states use the same app, so
// Pairing is tried one hour after the start and Connected two hours after it.
TEST_F(ComputersCardTest, PairingOrConnectedNeverRestarts) {
  already_chose_the_studio();
  app.runtime_status = RuntimeStatus::Running;
  for (ConnectionState state : {ConnectionState::Pairing, ConnectionState::Connected}) {
    app.link_status.state = state;
    clock.advance(1h);
    apply_connect_rule(app, kStudio);
    EXPECT_EQ(app.notice, "Velnor is already trying to connect to Studio Mac…");
  }
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(discovery.starts().size(), 1u);
}

// A different device id overrides even a live connection. The clock is not advanced, so the
// restart cannot be due to the age of the first start.
TEST_F(ComputersCardTest, AnotherComputerAlwaysRestartsWithItsRoute) {
  already_chose_the_studio();
  app.runtime_status = RuntimeStatus::Running;
  app.link_status.state = ConnectionState::Connected;
  apply_connect_rule(app, kLaptop);
  EXPECT_TRUE(restarted());
  const PendingRoute laptop_route{"fedcba9876543210", net::SocketAddress(core::IpAddress::v4(192, 168, 1, 31), 47921)};
  EXPECT_EQ(app.pending_route, laptop_route);
  EXPECT_EQ(runtime.starts()[1].pending_route, laptop_route);
  EXPECT_EQ(app.notice, "Connecting to Laptop…");
}

// The helper is not called here, so the choice itself makes the first start and its route is found
// at index 0.
TEST_F(ComputersCardTest, AStoppedRuntimeStartsWithTheChosenRoute) {
  ASSERT_EQ(app.runtime_status, RuntimeStatus::Stopped);
  apply_connect_rule(app, kStudio);
  ASSERT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(runtime.starts()[0].pending_route, kStudioRoute);
  EXPECT_EQ(discovery.starts().size(), 1u);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  EXPECT_EQ(app.notice, "Connecting to Studio Mac…");
}

TEST_F(ComputersCardTest, WithoutSettingsAChoiceChangesNothing) {
  app.settings.reset();
  // Set beforehand so that both overwriting and clearing the notice would show.
  app.notice = "Earlier notice";
  apply_connect_rule(app, kStudio);
  EXPECT_TRUE(runtime.starts().empty());
  EXPECT_TRUE(discovery.starts().empty());
  EXPECT_EQ(app.pending_route, std::nullopt);
  EXPECT_EQ(app.runtime_started_at, std::nullopt);
  EXPECT_EQ(app.notice, "Earlier notice");
}

TEST_F(ComputersCardTest, ConnectInTheCardAppliesTheRuleAfterTheFrame) {
  app.nearby_computers[kStudio.beacon.device_id] = NearbyComputer{kStudio, clock.now()};
  test::UiHarness harness = test::column_harness(600, [this](Ui& ui) { draw_computers_card(ui, app); });
  harness.frame(3);
  EXPECT_TRUE(harness.has("w", "Looking for your other computer"));
  // Drawing the card with a computer in it must not connect by itself; the start below has to come
  // from the click.
  EXPECT_TRUE(runtime.starts().empty());

  harness.click("w", kConnectLabel);
  ASSERT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(runtime.starts()[0].pending_route, kStudioRoute);
  EXPECT_EQ(app.notice, "Connecting to Studio Mac…");
}

}  // namespace
}  // namespace brindlepot::app
