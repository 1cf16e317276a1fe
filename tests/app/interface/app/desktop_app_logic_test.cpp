#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "app/paths/config_folder.h"
#include "core/base/log.h"
#include "platform/mock/mock_adapter.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/fake_tray.h"
#include "support/found_peer.h"
#include "support/recording_frame.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using net::ConnectionState;
using platform::TrayCommand;
using Kind = ViewportCommand::Kind;

net::DiscoveredPeer found(const std::string& device_id, const std::string& name, std::uint8_t host) {
  return test::found_peer(device_id, name, core::IpAddress::v4(192, 168, 1, host));
}

const net::DiscoveredPeer kStudio = found("0123456789abcdef", "Studio Mac", 20);
const net::DiscoveredPeer kStudioMoved = found("0123456789abcdef", "Studio Mac", 21);
const net::DiscoveredPeer kLaptop = found("fedcba9876543210", "Laptop", 31);

// The command kinds of showing the window, in the order they must be sent.
const std::vector<Kind> kShowWindow = {Kind::Visible, Kind::Minimized, Kind::Focus};

std::shared_ptr<const net::LinkStatus> link_at(ConnectionState state,
                                               std::optional<core::Platform> platform = std::nullopt) {
  auto status = std::make_shared<net::LinkStatus>();
  status->state = state;
  status->peer_platform = platform;
  return status;
}

StatusSnapshot snapshot_at(ConnectionState state, std::optional<core::Platform> platform = std::nullopt) {
  StatusSnapshot snapshot;
  snapshot.link_status = link_at(state, platform);
  return snapshot;
}

core::KeyboardProfile profile_with(core::KeyboardAction first_action, bool enabled = true) {
  core::KeyboardProfile profile;
  profile.enabled = enabled;
  profile.slots[0].action = first_action;
  return profile;
}

template <class T>
bool holds(const std::expected<RuntimeCommand, core::RecvError>& command) {
  return command && std::holds_alternative<T>(command->value);
}

// Settings and the agreement, the runtime and discovery scripted, a mock platform for the
// permission probe, time on a fake clock and a configuration folder of its own.
class DesktopAppLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.agreement_accepted = true;
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(folder());
    app.runtime_parts = [this] {
      RuntimeParts parts;
      parts.make_platform = [this](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
        return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{.permission = probed});
      };
      return parts;
    };
  }

  std::filesystem::path folder() const { return dir.path() / "config"; }

  // The tray fake, installed; the test keeps a view of it.
  test::FakeTrayHandle& with_tray() {
    auto tray = std::make_unique<test::FakeTrayHandle>();
    test::FakeTrayHandle& view = *tray;
    app.tray = std::move(tray);
    return view;
  }

  void trust(const std::vector<net::DiscoveredPeer>& peers) {
    net::TrustStore store;
    for (const auto& peer : peers) {
      store.insert(peer.beacon.device_id, net::TrustedPeer{peer.beacon.device_id, std::string(64, 'a'),
                                                            peer.beacon.device_name, 1'700'000'000});
    }
    ASSERT_TRUE(save_trusted_peers(store, *trusted_peers_path(folder())));
  }

  // Discovery and the runtime started now, the runtime reported running.
  void running() {
    app.start_discovery();
    app.start_runtime();
    ASSERT_TRUE(runtime.post(RuntimeEvent::Running{}));
    step();
    ASSERT_EQ(app.runtime_status, RuntimeStatus::Running);
  }

  // One logic step, the frame's record starting empty.
  void step() {
    frame.clear();
    app.logic(frame);
  }

  void hear(const std::vector<net::DiscoveredPeer>& peers) { ASSERT_TRUE(discovery.post(peers)); }

  bool followed() const { return runtime.starts().size() == 2; }

  test::TempDir dir;
  test::FakeClock clock;
  platform::PermissionState probed = platform::PermissionState::Granted;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  test::RecordingFrame frame;
};

TEST_F(DesktopAppLogicTest, ThePendingStartRunsOnceAndOnlyWithTheAgreement) {
  app.agreement_accepted = false;
  app.start_pending = true;
  step();
  EXPECT_TRUE(app.start_pending);
  EXPECT_TRUE(runtime.starts().empty());
  EXPECT_TRUE(discovery.starts().empty());

  app.agreement_accepted = true;
  step();
  step();
  EXPECT_FALSE(app.start_pending);
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(discovery.starts().size(), 1u);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
}

TEST_F(DesktopAppLogicTest, FailedThenASnapshotInOneFrameLeavesRunningWithTheFailureAsTheNotice) {
  app.start_runtime();
  StatusSnapshot snapshot;
  snapshot.pause_reason = "Sharing paused from the Windows tray.";
  snapshot.link_status = link_at(ConnectionState::Listening, core::Platform::Macos);
  snapshot.control_state = core::ControlState::Local;
  snapshot.test_drive.crossed_over = true;
  snapshot.local_activity_at = clock.now() - 2s;
  snapshot.peer_activity_at = clock.now() - 1s;
  ASSERT_TRUE(runtime.post(RuntimeEvent::Failed{"could not start the peer link"}));
  ASSERT_TRUE(runtime.post(snapshot));
  step();

  EXPECT_EQ(app.runtime_status, RuntimeStatus::Running);
  EXPECT_EQ(app.notice, "could not start the peer link");
  EXPECT_EQ(app.pause_reason, snapshot.pause_reason);
  EXPECT_EQ(app.link_status.state, ConnectionState::Listening);
  EXPECT_EQ(app.link_status.peer_platform, core::Platform::Macos);
  EXPECT_EQ(app.pointer_state, core::ControlState::Local);
  EXPECT_TRUE(app.test_drive_progress.crossed_over);
  EXPECT_EQ(app.snapshot_times.local_activity_at, snapshot.local_activity_at);
  EXPECT_EQ(app.snapshot_times.peer_activity_at, snapshot.peer_activity_at);

  // In the other order the failure wins; Stopped ends either.
  ASSERT_TRUE(runtime.post(snapshot));
  ASSERT_TRUE(runtime.post(RuntimeEvent::Failed{"lost"}));
  step();
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Error);
  ASSERT_TRUE(runtime.post(RuntimeEvent::Stopped{}));
  step();
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Stopped);
}

TEST_F(DesktopAppLogicTest, AConfirmationClearsOnlyTheProfileThatWasSent) {
  const core::KeyboardProfile sent = profile_with(core::KeyboardAction::PlayPause);
  const core::KeyboardProfile other_enabled_flag = profile_with(core::KeyboardAction::PlayPause, false);
  const core::KeyboardProfile other_slot = profile_with(core::KeyboardAction::VolumeUp);
  struct Case {
    const char* name;
    std::optional<core::KeyboardProfile> answer;
    bool confirmed;
  };
  const Case cases[] = {
      {"the same profile", sent, true},
      {"another enabled flag", other_enabled_flag, false},
      {"another slot", other_slot, false},
      {"no profile: the connection was lost", std::nullopt, false},
  };
  app.start_runtime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.profile_sent_to_peer = sent;
    app.notice.reset();
    app.keyboard_editor.peer_profile_current = !c.answer;
    ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Connected, core::Platform::Macos)));
    ASSERT_TRUE(runtime.post(RuntimeEvent::ProfileSavedOnPeer{c.answer}));
    step();

    EXPECT_EQ(app.peer_profile, c.answer);
    EXPECT_EQ(app.keyboard_editor.peer_profile_current, c.answer.has_value());
    if (c.confirmed) {
      EXPECT_FALSE(app.profile_sent_to_peer);
      EXPECT_EQ(app.notice, "Keyboard shortcuts saved on the Mac.");
    } else {
      EXPECT_EQ(app.profile_sent_to_peer, sent);
      EXPECT_FALSE(app.notice);
    }
  }
}

TEST_F(DesktopAppLogicTest, ThePeersChangesReachTheSettingsWithTheirNotice) {
  app.start_runtime();
  app.pending_route = PendingRoute{kStudio.beacon.device_id, kStudio.dial_address()};
  app.trusted_peers_cache = TrustedPeersCache{clock.now(), {}};
  const core::KeyboardProfile own = profile_with(core::KeyboardAction::VolumeDown);
  core::DictationConfig dictation;
  dictation.model = core::DictationQuality::Accurate;
  ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Connected, core::Platform::Windows)));
  ASSERT_TRUE(runtime.post(RuntimeEvent::ConnectionInfo{"192.168.1.20:47921"}));
  ASSERT_TRUE(runtime.post(InputSourceSynced{core::Role::Receiver, 11}));
  step();
  EXPECT_EQ(app.settings->network.peer_addr, "192.168.1.20:47921");
  EXPECT_FALSE(app.pending_route);
  EXPECT_FALSE(app.trusted_peers_cache);
  EXPECT_EQ(app.settings->role, core::Role::Receiver);
  EXPECT_EQ(app.settings->source_revision, 11u);
  EXPECT_EQ(app.notice, "The pointer's starting computer was synchronized across both computers.");

  ASSERT_TRUE(runtime.post(LayoutSynced{core::ScreenArrangement::WindowsLeft, 12}));
  step();
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::WindowsLeft);
  EXPECT_EQ(app.settings->layout_revision, 12u);
  EXPECT_EQ(app.notice, "The screen arrangement was synchronized across both computers.");

  ASSERT_TRUE(runtime.post(RuntimeEvent::PeerKeyboardProfile{own}));
  step();
  EXPECT_EQ(app.settings->keyboard, own);
  EXPECT_EQ(app.notice, "Keyboard shortcuts for this PC were updated from the PC.");

  ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Connected)));
  ASSERT_TRUE(runtime.post(SettingsFromPeer{dictation, 13, false}));
  step();
  EXPECT_EQ(app.settings->dictation, dictation);
  EXPECT_EQ(app.settings->shared_revision, 13u);
  EXPECT_FALSE(app.settings->clipboard.enabled);
  EXPECT_EQ(app.notice, "Settings were updated from the other computer.");

  // Without settings only the notice changes.
  app.settings.reset();
  ASSERT_TRUE(runtime.post(RuntimeEvent::ConnectionInfo{"192.168.1.21:47921"}));
  ASSERT_TRUE(runtime.post(LayoutSynced{core::ScreenArrangement::MacLeft, 14}));
  step();
  EXPECT_FALSE(app.settings);
  EXPECT_EQ(app.notice, "The screen arrangement was synchronized across both computers.");
}

TEST_F(DesktopAppLogicTest, ANewPairingPromptRefusesTheOlderOneAndBringsAHiddenWindowBack) {
  test::FakeTrayHandle& tray = with_tray();
  app.start_runtime();
  app.window_hidden = true;
  step();
  EXPECT_TRUE(app.window_hidden);
  EXPECT_TRUE(frame.commands.empty());

  auto [first_reply, first_answer] = core::make_channel<bool>();
  auto [second_reply, second_answer] = core::make_channel<bool>();
  ASSERT_TRUE(runtime.post(PairingPrompt{std::move(first_reply), "111111", "Studio Mac", kStudio.beacon.device_id}));
  ASSERT_TRUE(runtime.post(PairingPrompt{std::move(second_reply), "222222", "Studio Mac", kStudio.beacon.device_id}));
  step();

  EXPECT_EQ(first_answer.try_recv(), false);
  EXPECT_FALSE(second_answer.try_recv());
  ASSERT_TRUE(app.pairing_prompt);
  EXPECT_EQ(app.pairing_prompt->code, "222222");
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(frame.kinds(), kShowWindow);
  EXPECT_TRUE(frame.commands[0].on);
  EXPECT_FALSE(frame.commands[1].on);
  EXPECT_EQ(frame.next_repaint(), 0ms);
  EXPECT_TRUE(tray.shown);
}

TEST_F(DesktopAppLogicTest, DiscoveryRunsWhileTheRuntimeIsStartingOrRunningAndStopsOnceConnected) {
  step();
  EXPECT_TRUE(discovery.starts().empty());

  app.start_runtime();
  step();
  ASSERT_EQ(discovery.starts().size(), 1u);
  hear({kStudio});
  hear({kStudioMoved, kLaptop});
  step();
  ASSERT_EQ(app.nearby_computers.size(), 2u);
  EXPECT_EQ(app.nearby_computers.at(kStudio.beacon.device_id).peer, kStudioMoved);
  EXPECT_EQ(app.nearby_computers.at(kLaptop.beacon.device_id).last_seen, clock.now());

  // A stopped runtime leaves discovery running and the list kept.
  ASSERT_TRUE(runtime.post(RuntimeEvent::Stopped{}));
  step();
  EXPECT_TRUE(discovery.running());
  EXPECT_EQ(app.nearby_computers.size(), 2u);

  ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Connected)));
  step();
  EXPECT_FALSE(discovery.running());
  EXPECT_FALSE(app.discovery);
  EXPECT_TRUE(app.nearby_computers.empty());
  step();
  EXPECT_EQ(discovery.starts().size(), 1u);
}

TEST_F(DesktopAppLogicTest, AComputerGoesOnceFiveWholeSecondsHavePassedSinceItWasHeard) {
  app.start_runtime();
  step();
  hear({kStudio});
  step();
  clock.advance(100ms);
  hear({kLaptop});
  step();

  clock.advance(4'900ms);  // the Studio Mac heard 5 s ago, the Laptop 4.9 s ago
  step();
  EXPECT_FALSE(app.nearby_computers.contains(kStudio.beacon.device_id));
  EXPECT_TRUE(app.nearby_computers.contains(kLaptop.beacon.device_id));

  clock.advance(100ms);
  step();
  EXPECT_TRUE(app.nearby_computers.empty());
}

TEST_F(DesktopAppLogicTest, TwoTrustedComputersNearbyAreNotFollowed) {
  trust({kStudio, kLaptop});
  running();
  hear({kStudio, kLaptop});
  step();
  EXPECT_FALSE(followed());
  EXPECT_FALSE(app.pending_route);

  // Only one of them trusted: that one is followed, once the store is read again.
  trust({kLaptop});
  clock.advance(999ms);
  hear({kStudio, kLaptop});
  step();
  EXPECT_FALSE(followed());
  clock.advance(1ms);
  hear({kStudio, kLaptop});
  step();
  EXPECT_TRUE(followed());
  EXPECT_EQ(app.pending_route, (PendingRoute{kLaptop.beacon.device_id, kLaptop.dial_address()}));
}

TEST_F(DesktopAppLogicTest, TheTrustedComputerAtTheCurrentTargetIsNotFollowed) {
  trust({kStudio});
  app.settings->network.peer_addr = kStudio.connect_address();
  running();
  for (int second = 0; second <= 13; ++second) {
    hear({kStudio});
    step();
    clock.advance(1s);
  }
  EXPECT_FALSE(followed());
}

TEST_F(DesktopAppLogicTest, AnotherAddressIsFollowedOnlyTwelveSecondsAfterTheStart) {
  trust({kStudio});
  app.settings->network.peer_addr = kStudio.connect_address();
  running();
  core::log::ScopedCapture log(core::log::Level::Info);

  clock.advance(5s);
  hear({kStudioMoved});
  step();
  EXPECT_FALSE(followed());
  clock.advance(6'999ms);
  hear({kStudioMoved});
  step();
  EXPECT_FALSE(followed());
  EXPECT_FALSE(log.sink().contains("following the trusted computer to the address it is reachable at"));

  clock.advance(1ms);
  hear({kStudioMoved});
  step();
  ASSERT_TRUE(followed());
  EXPECT_EQ(runtime.starts()[1].pending_route, (PendingRoute{kStudio.beacon.device_id, kStudioMoved.dial_address()}));
  EXPECT_EQ(app.pending_route, runtime.starts()[1].pending_route);
  EXPECT_EQ(app.runtime_started_at, clock.now());
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  EXPECT_EQ(app.notice, "Reconnecting to Studio Mac…");
  EXPECT_EQ(discovery.starts().size(), 2u);
  EXPECT_TRUE(discovery.running());
  const auto events = log.sink().events();
  ASSERT_EQ(log.sink().count("following the trusted computer to the address it is reachable at"), 1u);
  for (const auto& event : events) {
    if (event.message != "following the trusted computer to the address it is reachable at") continue;
    EXPECT_EQ(event.target, kGuiLogTarget);
    ASSERT_NE(event.field("was"), nullptr);
    EXPECT_EQ(std::get<std::string>(*event.field("was")), "192.168.1.20:47921");
  }

  // The new runtime runs at the followed address: nothing more to follow.
  ASSERT_TRUE(runtime.post(RuntimeEvent::Running{}));
  clock.advance(20s);
  hear({kStudioMoved});
  step();
  EXPECT_EQ(runtime.starts().size(), 2u);
}

TEST_F(DesktopAppLogicTest, WithoutATargetTheTrustedComputerIsFollowedAtOnce) {
  trust({kStudio});
  core::log::ScopedCapture log(core::log::Level::Info);
  running();
  hear({kStudio});
  step();
  ASSERT_TRUE(followed());
  EXPECT_EQ(app.pending_route, (PendingRoute{kStudio.beacon.device_id, kStudio.dial_address()}));
  EXPECT_EQ(app.notice, "Reconnecting to Studio Mac…");
  for (const auto& event : log.sink().events()) {
    if (event.message == "following the trusted computer to the address it is reachable at") {
      EXPECT_EQ(std::get<std::string>(*event.field("was")), "none");
    }
  }
}

TEST_F(DesktopAppLogicTest, NothingIsFollowedWhileStartingPairingOrWithAnUntrustedComputer) {
  trust({kStudio});
  app.start_runtime();
  step();  // discovery starts with the runtime
  hear({kStudio});
  step();  // still Starting
  EXPECT_FALSE(followed());

  ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Pairing)));
  hear({kStudio});
  step();
  EXPECT_FALSE(followed());

  ASSERT_TRUE(runtime.post(snapshot_at(ConnectionState::Listening)));
  hear({kLaptop});
  clock.advance(5s);
  step();
  EXPECT_FALSE(followed());
}

TEST_F(DesktopAppLogicTest, AMissingPermissionIsProbedAgainOnlyAfterMoreThanThreeSeconds) {
  app.refresh_permissions();
  probed = platform::PermissionState::Denied;
  app.refresh_permissions();
  ASSERT_FALSE(app.permissions.empty());
  probed = platform::PermissionState::Granted;

  clock.advance(3s);
  step();
  EXPECT_NE(app.permissions.front().state, platform::PermissionState::Granted);
  clock.advance(1ms);
  step();
  EXPECT_EQ(app.permissions.front().state, platform::PermissionState::Granted);
  EXPECT_EQ(app.permissions_checked_at, clock.now());

  // All granted: no further probes.
  probed = platform::PermissionState::Denied;
  clock.advance(10s);
  step();
  EXPECT_EQ(app.permissions.front().state, platform::PermissionState::Granted);
}

TEST_F(DesktopAppLogicTest, TogglePauseFollowsTheSharingState) {
  struct Case {
    const char* name;
    bool settings;
    RuntimeStatus status;
    std::optional<std::string> pause_reason;
    ConnectionState link;
    // What the toggle must do.
    bool pauses;
    bool resumes;
    bool starts;
    bool shows_window;
  };
  const std::string paused = "Sharing paused from the Windows tray.";
  const Case cases[] = {
      {"starting", true, RuntimeStatus::Starting, std::nullopt, ConnectionState::Listening, true, false, false, false},
      {"running", true, RuntimeStatus::Running, std::nullopt, ConnectionState::Connected, true, false, false, false},
      {"paused, connected", true, RuntimeStatus::Running, paused, ConnectionState::Connected, false, true, false, false},
      {"paused, not connected", true, RuntimeStatus::Running, paused, ConnectionState::Listening, false, false, false,
       true},
      {"stopped", true, RuntimeStatus::Stopped, std::nullopt, ConnectionState::Idle, false, false, true, false},
      {"failed", true, RuntimeStatus::Error, std::nullopt, ConnectionState::Idle, false, false, true, false},
      {"no settings", false, RuntimeStatus::Running, std::nullopt, ConnectionState::Listening, false, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopApp subject;
    subject.clock = &clock;
    subject.config_folder = app.config_folder;
    subject.runtime_parts = app.runtime_parts;
    subject.agreement_accepted = true;
    subject.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    test::ScriptedRuntime scripted{subject};
    test::ScriptedDiscovery scanned{subject};
    auto tray = std::make_unique<test::FakeTrayHandle>();
    test::FakeTrayHandle& fake = *tray;
    subject.tray = std::move(tray);
    subject.start_runtime();
    if (!c.settings) subject.settings.reset();
    subject.runtime_status = c.status;
    subject.pause_reason = c.pause_reason;
    subject.link_status.state = c.link;
    subject.window_hidden = true;
    clock.advance(1s);

    ASSERT_TRUE(fake.command_sender.send(TrayCommand::TogglePause));
    test::RecordingFrame toggled;
    subject.logic(toggled);

    // The latest runtime's commands: after a start, the new one's.
    auto sent = scripted.commands().try_recv();
    EXPECT_EQ(holds<RuntimeCommand::PauseFromTray>(sent), c.pauses);
    EXPECT_EQ(holds<RuntimeCommand::ResumeSharing>(sent), c.resumes);
    if (!c.pauses && !c.resumes) {
      EXPECT_FALSE(sent);
    }
    EXPECT_EQ(scripted.starts().size(), c.starts ? 2u : 1u);
    if (c.starts) {  // refreshed, then started
      EXPECT_EQ(subject.runtime_status, RuntimeStatus::Starting);
      EXPECT_EQ(subject.permissions_checked_at, clock.now());
    }
    EXPECT_EQ(subject.window_hidden, !c.shows_window);
    EXPECT_EQ(toggled.kinds(), c.shows_window ? kShowWindow : std::vector<Kind>{});
  }
}

TEST_F(DesktopAppLogicTest, OpenFeedbackAndQuitFromTheTray) {
  test::FakeTrayHandle& tray = with_tray();
  core::log::ScopedCapture log(core::log::Level::Info);
  running();

  app.window_hidden = true;
  ASSERT_TRUE(tray.command_sender.send(TrayCommand::Open));
  step();
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(frame.kinds(), kShowWindow);

  app.window_hidden = true;
  ASSERT_TRUE(tray.command_sender.send(TrayCommand::SendFeedback));
  step();
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(app.settings_section, stored_byte(SettingsSection::SendFeedback));
  EXPECT_EQ(frame.kinds(), kShowWindow);

  ASSERT_TRUE(tray.command_sender.send(TrayCommand::Quit));
  step();
  EXPECT_TRUE(app.quitting);
  EXPECT_FALSE(app.runtime);
  EXPECT_FALSE(app.discovery);
  EXPECT_EQ(frame.kinds(), std::vector{Kind::Close});

  std::vector<std::string> logged;
  for (const auto& event : log.sink().events()) {
    if (event.message == "tray command") logged.push_back(std::get<std::string>(*event.field("command")));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"Open", "SendFeedback", "Quit"}));
}

TEST_F(DesktopAppLogicTest, TheTrayShowsTheSharingStatusEveryFrame) {
  test::FakeTrayHandle& tray = with_tray();
  struct Case {
    RuntimeStatus status;
    bool paused;
    ConnectionState link;
    platform::TrayStatus expected;
  };
  const Case cases[] = {
      {RuntimeStatus::Running, true, ConnectionState::Connected, 2},
      {RuntimeStatus::Stopped, true, ConnectionState::Idle, 2},
      {RuntimeStatus::Stopped, false, ConnectionState::Idle, 3},
      {RuntimeStatus::Error, false, ConnectionState::Connected, 4},
      {RuntimeStatus::Running, false, ConnectionState::Connected, 0},
      {RuntimeStatus::Starting, false, ConnectionState::Connected, 0},
      {RuntimeStatus::Running, false, ConnectionState::Listening, 1},
      {RuntimeStatus::Starting, false, ConnectionState::Idle, 1},
  };
  std::vector<platform::TrayStatus> expected;
  for (const Case& c : cases) {
    app.runtime_status = c.status;
    app.pause_reason = c.paused ? std::optional<std::string>("paused") : std::nullopt;
    app.link_status.state = c.link;
    app.logic(frame);
    expected.push_back(c.expected);
  }
  EXPECT_EQ(tray.statuses(), expected);
}

TEST_F(DesktopAppLogicTest, WithoutATrayOrItsIconAHiddenWindowComesBackAtOnce) {
  app.window_hidden = true;
  step();
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(frame.kinds(), kShowWindow);

  test::FakeTrayHandle& tray = with_tray();
  app.window_hidden = true;
  step();
  EXPECT_TRUE(app.window_hidden);
  EXPECT_TRUE(frame.commands.empty());

  tray.shown = false;
  step();
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(frame.kinds(), kShowWindow);
}

TEST_F(DesktopAppLogicTest, EveryFrameAsksForTheNextWithinATenthOfASecond) {
  step();
  EXPECT_EQ(frame.next_repaint(), 100ms);
}

}  // namespace
}  // namespace brindlepot::app
