/*
 * Tests the connection card and the input access card by drawing them in a test window and reading
 * back the widgets recorded for each frame. The draw callbacks capture the app by reference, so a
 * test changes its fields and runs another frame to see the new look. Clicks leave their result in
 * plain state: a chosen peer, a forget flag or a fresh permission list. The status line is also
 * checked without drawing, as a function of link, pause, runtime status and permissions.
 */
#include "app/interface/widgets/connection_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/interface/kit/ui.h"
#include "platform/mock/mock_adapter.h"
#include "support/found_peer.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using net::ConnectionState;
using platform::PermissionKind;
using platform::PermissionState;
using platform::PermissionStatus;

// The window of test::column_harness.
constexpr std::string_view kWindow = "w";

net::DiscoveredPeer found(const std::string& device_id, const std::string& name, std::uint8_t host) {
  return test::found_peer(device_id, name, core::IpAddress::v4(192, 168, 1, host));
}

// Entries are keyed by device id, so adding the same id twice replaces the first. The instant
// stays at its default because no test here depends on it.
void add_nearby(DesktopApp& app, const net::DiscoveredPeer& peer) {
  app.nearby_computers[peer.beacon.device_id] = NearbyComputer{peer, core::Instant{}};
}

// Each case lets several rules apply at once to show which one wins. A connected link beats a
// runtime error and a denied permission; a runtime error with a denial asks for permissions; an
// error without a denial asks for attention; a denial while the runtime is running changes
// nothing.
TEST(ConnectionCard, StatusLineByTheFirstRuleThatHolds) {
  net::LinkStatus connected;
  connected.state = ConnectionState::Connected;
  net::LinkStatus named = connected;
  named.peer_device_name = "Studio Mac";
  net::LinkStatus listening;
  listening.state = ConnectionState::Listening;
  const std::vector<PermissionStatus> denied{{PermissionKind::LowLevelHooks, PermissionState::Denied, "x"}};
  // Unknown is not Denied: with this list a runtime error gets the general attention line, not the
  // one about permissions.
  const std::vector<PermissionStatus> unknown{{PermissionKind::LowLevelHooks, PermissionState::Unknown, "x"},
                                              {PermissionKind::Accessibility, PermissionState::Granted, "y"}};
  const struct {
    net::LinkStatus link;
    bool paused;
    RuntimeStatus runtime;
    std::vector<PermissionStatus> permissions;
    ConnectionStatusLine line;
  } cases[] = {
      {connected,
       false,
       RuntimeStatus::Running,
       {},
       {"Connected to your other computer", "Mouse, keyboard and clipboard are ready", IllustrationKind::Connected}},
      {named,
       true,
       RuntimeStatus::Error,
       denied,
       {"Connected to Studio Mac", "Sharing is paused; use each computer’s own controls.",
        IllustrationKind::Connected}},
      {listening,
       false,
       RuntimeStatus::Error,
       denied,
       {"Waiting for Mac permissions", "Enable both permissions above, then choose Try again.",
        IllustrationKind::WaitingForPermissions}},
      {listening,
       false,
       RuntimeStatus::Error,
       unknown,
       {"Velnor needs attention", "Review the message above, then choose Try again.",
        IllustrationKind::NeedsAttention}},
      {listening,
       true,
       RuntimeStatus::Running,
       denied,
       {"Looking for your other computer", "Open Velnor there and keep both computers on the same Wi-Fi network.",
        IllustrationKind::Looking}},
  };
  for (const auto& c : cases) {
    // The expected title is printed on failure, since the cases carry no names of their own.
    EXPECT_EQ(connection_status_line(c.link, c.paused, c.runtime, c.permissions), c.line) << c.line.title;
  }
}

TEST(ConnectionCard, ConnectedShowsForgetButNeverTheFoundList) {
  DesktopApp app;
  // A computer is in the list from the start, so the missing found list below is due to the
  // connection and not to an empty map.
  add_nearby(app, found("0123456789abcdef", "Studio Mac", 20));
  app.runtime_status = RuntimeStatus::Running;
  app.link_status.state = ConnectionState::Connected;
  app.pointer_state = core::ControlState::Local;
  std::optional<net::DiscoveredPeer> chosen;
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) { draw_connection_card(ui, app, chosen); });
  harness.frame(3);
  EXPECT_TRUE(harness.has(kWindow, "Connected to your other computer"));
  EXPECT_TRUE(harness.has(kWindow, "The pointer is on this computer."));
  EXPECT_FALSE(harness.has(kWindow, kFoundNearbyLabel));
  EXPECT_FALSE(harness.has(kWindow, kConnectLabel));
  // The link carries no peer name here, so this text could only have come from the found list.
  EXPECT_FALSE(harness.has(kWindow, "Studio Mac"));

  harness.click(kWindow, kForgetComputerLabel);
  // The click only raises a flag on the app; the link state is still Connected until the test
  // changes it below.
  EXPECT_TRUE(app.forget_requested);

  app.link_status.state = ConnectionState::Listening;
  // Lowered by hand so that the last check can tell whether later frames raise it again without a
  // click.
  app.forget_requested = false;
  harness.frame();
  EXPECT_FALSE(harness.has(kWindow, kForgetComputerLabel));
  EXPECT_TRUE(harness.has(kWindow, kFoundNearbyLabel));
  EXPECT_TRUE(harness.has(kWindow, "Studio Mac"));
  EXPECT_TRUE(harness.has(kWindow, kConnectLabel));
  EXPECT_FALSE(harness.has(kWindow, "The pointer is on this computer."));

  // Nothing found: the card ends after its status line.
  app.nearby_computers.clear();
  harness.frame();
  EXPECT_FALSE(harness.has(kWindow, kFoundNearbyLabel));
  EXPECT_FALSE(harness.has(kWindow, kForgetComputerLabel));
  EXPECT_FALSE(app.forget_requested);
}

// The laptop is added first but must be drawn second, because rows follow the device ids: "0123…"
// sorts before "fedc…".
TEST(ConnectionCard, FoundComputersListInDeviceIdOrderAndConnectReplacesTheEarlierChoice) {
  DesktopApp app;
  const net::DiscoveredPeer studio = found("0123456789abcdef", "Studio Mac", 20);
  const net::DiscoveredPeer laptop = found("fedcba9876543210", "Laptop", 31);
  add_nearby(app, laptop);
  add_nearby(app, studio);
  std::optional<net::DiscoveredPeer> chosen;
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) { draw_connection_card(ui, app, chosen); });
  harness.frame(3);
  const Rect first = harness.find(kWindow, "Studio Mac").rect;
  const Rect second = harness.find(kWindow, "Laptop").rect;
  // The whole first row label has to end above the second, so the two names cannot merely overlap
  // in the right order.
  EXPECT_LT(first.max.y, second.min.y);

  // The first "Connect" recorded is the first row's.
  harness.click(kWindow, kConnectLabel);
  EXPECT_EQ(chosen, studio);
  std::vector<Rect> connects;
  // Both buttons carry the same label, so finding by label cannot reach the second one. Its
  // rectangle is collected from the recorded widgets, which come in drawing order.
  for (const WidgetRecord& widget : harness.widgets()) {
    if (widget.window == kWindow && widget.label == kConnectLabel) connects.push_back(widget.rect);
  }
  // Fatal, because connects[1] is read next and must exist.
  ASSERT_EQ(connects.size(), 2u);
  // Clicks the middle of the second button. The choice made by the first click is still in chosen,
  // so this also proves that it is replaced.
  harness.click_at({(connects[1].min.x + connects[1].max.x) / 2, (connects[1].min.y + connects[1].max.y) / 2});
  EXPECT_EQ(chosen, laptop);
}

TEST(ConnectionCard, ALongFoundNameWrapsAndLeavesRoomForConnect) {
  DesktopApp app;
  std::string name;
  // Six times 29 characters give a name of 174, far too long for one line in a row 420 points
  // wide.
  for (int i = 0; i < 6; ++i) name += "The studio computer upstairs ";
  add_nearby(app, found("0123456789abcdef", name, 20));
  // The row is drawn from a reference into the app's map, so the entry must stay in place for as
  // long as the harness draws.
  const NearbyComputer& computer = app.nearby_computers.begin()->second;
  std::optional<net::DiscoveredPeer> chosen;
  constexpr float kWidth = 420;
  Rect row_start;
  test::UiHarness harness = test::column_harness(kWidth, [&](Ui& ui) {
    // An allocation of zero size records where the row begins; the limits below are measured from
    // that left edge.
    row_start = ui.allocate("row-start", {0, 0});
    draw_found_computer_row(ui, computer, chosen);
  });
  harness.frame(3);
  const Rect label = harness.find(kWindow, name).rect;
  const Rect connect = harness.find(kWindow, kConnectLabel).rect;
  // The name must stay out of the strip of kConnectControlWidth at the right end of the row. The
  // half point leaves room for rounding in the layout.
  EXPECT_LE(label.max.x, row_start.min.x + kWidth - kConnectControlWidth + 0.5F);
  // Being more than twice as tall as the button shows that the name takes several lines and is not
  // cut off or run past the edge.
  EXPECT_GT(label.max.y - label.min.y, 2 * (connect.max.y - connect.min.y)) << "the name did not wrap";
  EXPECT_GE(connect.min.x, row_start.min.x + kWidth - kConnectControlWidth);
  EXPECT_LE(connect.max.x, row_start.min.x + kWidth + 0.5F);
}

// Denied, Granted and Unknown are all present, so every kind of row text is drawn in one go.
TEST(InputAccessCard, RowsShowEachStateAndOpenSettingsChecksAgain) {
  DesktopApp app;
  app.permissions = {{PermissionKind::LowLevelHooks, PermissionState::Denied, "hooks refused"},
                     {PermissionKind::Accessibility, PermissionState::Granted, "fine"},
                     {PermissionKind::InputMonitoring, PermissionState::Unknown, "not asked"}};
  int probes = 0;
  app.runtime_parts = [&probes] {
    RuntimeParts parts;
    // Counts how often the app builds a platform adapter, which is how the test notices a new
    // permission check without touching the real system.
    parts.make_platform = [&probes](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      ++probes;
      return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
    };
    return parts;
  };
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) { draw_input_access_card(ui, app); });
  harness.frame(3);
  for (std::string_view text : {"Input access", "Allow Velnor to run.", "Accessibility", "Input Monitoring",
                                "In the list, add or enable Velnor.", "Allowed", "Needs attention"}) {
    EXPECT_TRUE(harness.has(kWindow, text)) << text;
  }
  EXPECT_EQ(harness.find(kWindow, kOpenSettingsLabel).kind, WidgetKind::Button);
  // Three frames have been asked for by now; merely drawing the card must not probe the platform.
  EXPECT_EQ(probes, 0);

  harness.click(kWindow, kOpenSettingsLabel);
  EXPECT_EQ(probes, 1);
  // A second adapter with the same options gives the list the app should now hold. It replaces the
  // three entries set above as a whole and is not merged into them.
  const std::vector<PermissionStatus> fresh = platform::MockAdapter(platform::MockPlatformOptions{}).permissions();
  EXPECT_EQ(app.permissions, fresh);
}

// With no permissions known there are no rows, yet the title, the explanation and the advice must
// still appear, in that order from top to bottom.
TEST(InputAccessCard, AnEmptyListStillExplainsAndAdvises) {
  DesktopApp app;
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) { draw_input_access_card(ui, app); });
  harness.frame(3);
  const Rect title = harness.find(kWindow, "Allow Windows input access").rect;
  const Rect explanation = harness.find(kWindow, "Allow Velnor to see and move your mouse and keyboard.").rect;
  const Rect advice = harness
                          .find(kWindow,
                                "Allow the administrator prompt when starting Velnor. If input access is denied, quit "
                                "and reopen it; do not turn off Windows security.")
                          .rect;
  EXPECT_LT(title.max.y, explanation.min.y);
  // At least 12 points separate the advice from the explanation even with no rows between them.
  EXPECT_GE(advice.min.y - explanation.max.y, 12.0F);
}

}  // namespace
}  // namespace brindlepot::app
