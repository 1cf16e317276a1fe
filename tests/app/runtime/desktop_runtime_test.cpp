/*
 * Starts whole DesktopRuntime objects on a mock platform with a real link listener on loopback,
 * and checks what gets built, what reaches each part and what is left after a failure or after
 * destruction. The fixture turns its settings into a start record and supplies factories that note
 * what the runtime asked for, so a test changes a setting or a factory, starts, and then reads
 * those notes. The failure tests stop the start at successive points: settings, adapter,
 * permissions, folder, link, capture and pointer output. Each then checks that nothing started
 * earlier is still running. The last group tests only how the link's start record is derived from
 * settings and a pending route.
 */
#include "app/runtime/desktop_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/runtime/runtime_link_config.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "net/link/peer_link.h"
#include "net/net_error.h"
#include "net/sockets/tcp_listener.h"
#include "platform/mock/mock_adapter.h"
#include "support/eventually.h"
#include "support/file_util.h"
#include "support/desktop_runtime_peer.h"
#include "support/peer_link_peer.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using platform::MockAdapter;
using platform::PermissionKind;
using platform::PermissionState;
using platform::PermissionStatus;

// A platform whose mock computer the test keeps after the runtime has let go of the adapter, and
// whose permission report the test may script apart from what capture does.
class SharedMockAdapter final : public platform::PlatformAdapter {
 public:
  // Without a report, permission questions go through to the mock. An empty report is different:
  // it is an answer that lists no permissions.
  SharedMockAdapter(std::shared_ptr<MockAdapter> mock, std::optional<std::vector<PermissionStatus>> report)
      : mock_(std::move(mock)), report_(std::move(report)) {}

  std::string_view name() const override { return mock_->name(); }
  bool is_macos() const override { return false; }
  // Overriding only the report lets a test have permissions look granted while capture is still
  // refused.
  std::vector<PermissionStatus> permissions() override { return report_ ? *report_ : mock_->permissions(); }
  platform::InputCapture& capture() override { return mock_->capture(); }
  platform::InputInjector& injector() override { return mock_->injector(); }
  std::shared_ptr<platform::InputInjector> shared_injector() override { return mock_->shared_injector(); }
  platform::ClipboardAccess& clipboard() override { return mock_->clipboard(); }
  std::shared_ptr<platform::CrossingOverlay> create_crossing_overlay() override {
    return mock_->create_crossing_overlay();
  }
  std::shared_ptr<platform::DictationHud> create_dictation_hud() override { return mock_->create_dictation_hud(); }
  std::shared_ptr<platform::CaptureStats> capture_stats() override { return mock_->capture_stats(); }

 private:
  // Shared with the fixture, so the mock's state can still be examined after the runtime has
  // destroyed this adapter.
  std::shared_ptr<MockAdapter> mock_;
  std::optional<std::vector<PermissionStatus>> report_;
};

// Counts the companion threads (burst, trace) that are running.
struct ThreadCounter {
  // Held by shared pointers that the spawner and each thread body copy, so a thread can still
  // count down whatever happens to the counter object itself.
  std::shared_ptr<std::atomic<int>> live = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);

  // Wraps the real thread spawner, so the companion threads do run and are only counted on the
  // way.
  core::ThreadSpawner spawner() const {
    return [live = live, started = started](std::string name, std::move_only_function<void()> body) {
      ++*started;
      // Counted on the starting thread, before the new thread runs. The number is therefore right
      // as soon as the start returns, with no need to wait for the thread.
      ++*live;
      // Mutable because the body is a move-only function that is moved in and called from within.
      // The count drops as the last act of the thread.
      return core::system_thread_spawner()(std::move(name), [live, body = std::move(body)]() mutable {
        body();
        --*live;
      });
    };
  }
};

// Holds what the factories saw. Those factories capture the fixture, which lives longer than the
// runtimes, as these are locals of the test bodies.
class DesktopRuntimeTest : public ::testing::Test {
 protected:
  // Loopback with port 0 lets several runtimes listen side by side. The poll interval is set
  // explicitly because a test looks for it again in the runtime.
  DesktopRuntimeTest() {
    settings_ = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    settings_.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
    settings_.network.port = 0;  // a free port for every runtime of the test process
    settings_.clipboard.poll_interval = std::chrono::milliseconds(250);
  }

  // Makes a new identity on every call, so two runtimes started from the same fixture have
  // different device ids. Pairing requests are refused.
  RuntimeStart start_record() {
    RuntimeStart start;
    start.settings = settings_.clone();
    start.identity = net::generate_identity("Desk PC").value();
    start.pairing_confirmer = [](std::string_view, std::string_view, std::string_view) { return false; };
    start.config_folder = folder_;
    return start;
  }

  // The factories stand in for the platform, the link's session runner and dictation, and leave
  // the rest of the start as it is. Each one overwrites the notes of the runtime before it.
  RuntimeParts parts() {
    RuntimeParts parts;
    parts.make_platform =
        [this](bool crossing_effect) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      crossing_effect_asked_ = crossing_effect;
      platform::MockPlatformOptions options;
      options.crossing_effect = crossing_effect;
      options.recording_overlays = true;
      // Replaced with each start; a test that needs the mock of an earlier runtime has to keep its
      // own copy.
      mock_ = std::make_shared<MockAdapter>(options);
      mock_->set_permission(capture_permission_);
      return std::make_unique<SharedMockAdapter>(mock_, permission_report_);
    };
    parts.start_link = [this](net::LinkConfig config) -> std::expected<net::PeerLink, net::NetError> {
      // Sessions end at once with success, so the link has its real threads and listener but
      // exchanges nothing with a peer.
      config.run_session = [](net::SessionAttempt&) -> std::expected<void, net::NetError> { return {}; };
      // Copied before the record is moved into the link, because the tests compare its contents
      // later.
      link_config_ = config;
      auto link = net::PeerLink::start(std::move(config));
      if (link) {
        // Kept as a weak pointer, so that the fixture does not keep the link's state alive and its
        // expiry proves that the threads and handles are gone.
        link_state_ = test::PeerLinkPeer::shared(*link);
        // Reads the address from the running link, since port 0 in the settings only asks for a
        // free port.
        bound_ = link->listen_address();
      }
      return link;
    };
    parts.make_dictation = [this](DictationServiceStart start) -> std::unique_ptr<DictationService> {
      dictation_settings_ = start.settings;
      dictation_hud_ = start.hud != nullptr;
      dictation_label_ = start.label;
      dictation_folder_ = start.config_folder;
      dictation_slot_ = start.snapshot_slot;
      return std::make_unique<IdleDictationService>();
    };
    parts.dictation_snapshot = &dictation_slot_of_parts_;
    parts.spawn_thread = threads_.spawner();
    return parts;
  }

  std::expected<DesktopRuntime, AppError> start() { return DesktopRuntime::start(start_record(), parts()); }

  // Nothing of a runtime keeps running: no link thread (they hold the link's state), no capture,
  // no companion thread.
  void expect_nothing_running() {
    // Also holds when the start failed before there was a link, as a weak pointer that was never
    // set counts as expired.
    EXPECT_TRUE(link_state_.expired()) << "a link thread or handle is still alive";
    // No mock exists if the start failed before the adapter was made, and then there is no capture
    // to check.
    if (mock_) {
      EXPECT_FALSE(mock_->mock_capture().started());
      EXPECT_EQ(mock_->mock_capture().sink(), nullptr);
    }
    // Read at once without waiting, so the companion threads must have finished by the time a
    // failed start returns or the runtime is destroyed.
    EXPECT_EQ(threads_.live->load(), 0);
  }

  // Declared first: the folder path below is derived from it, and being destroyed last, the
  // directory outlasts the other members.
  test::TempDir dir_;
  std::filesystem::path folder_ = dir_ / "config";
  core::Config settings_;

  PermissionState capture_permission_ = PermissionState::Granted;
  // Unset means that the mock answers for itself.
  std::optional<std::vector<PermissionStatus>> permission_report_;
  // Unset means that no adapter was asked for, which is a different finding from an effect that
  // was asked for as off.
  std::optional<bool> crossing_effect_asked_;
  std::shared_ptr<MockAdapter> mock_;
  std::optional<net::LinkConfig> link_config_;
  std::weak_ptr<net::LinkShared> link_state_;
  std::optional<net::SocketAddress> bound_;
  std::optional<core::DictationConfig> dictation_settings_;
  bool dictation_hud_ = false;
  std::string dictation_label_;
  std::filesystem::path dictation_folder_;
  DictationSnapshotSlot dictation_slot_of_parts_;
  DictationSnapshotSlot* dictation_slot_ = nullptr;
  ThreadCounter threads_;
};

TEST_F(DesktopRuntimeTest, StartsAgainstTheMockPlatformWithAGivenFolder) {
  settings_.dictation.model = core::DictationQuality::Accurate;
  auto runtime = start();
  ASSERT_TRUE(runtime) << runtime.error().full_message();

  // The link listens where the settings say, and keeps its files in the given folder.
  ASSERT_TRUE(runtime->link().listen_address());
  // Only the address is compared, because the system picks the port.
  EXPECT_EQ(runtime->link().listen_address()->ip(), core::IpAddress::v4_loopback());
  ASSERT_TRUE(link_config_);
  EXPECT_EQ(link_config_->trust_store_path, folder_ / "trusted_peers.json");
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_FALSE(runtime->link_ready());

  // Captured input reaches the capture channel, stamped with the wall clock.
  ASSERT_TRUE(mock_->mock_capture().started());
  // Taken before the key press. With the second reading after it, this encloses the time stamp
  // without the test knowing its exact value.
  const auto before = core::unix_time_us(core::system_clock());
  mock_->mock_capture().press(core::KeyCode::F5);
  auto captured = test::DesktopRuntimePeer::capture_events(*runtime).try_recv();
  ASSERT_TRUE(captured);
  const auto* key = std::get_if<platform::KeyChanged>(&captured->event);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key, core::KeyCode::F5);
  EXPECT_GE(captured->captured_at_us, before);
  EXPECT_LE(captured->captured_at_us, core::unix_time_us(core::system_clock()));

  // Companions: burst driver, dictation service from the settings' table, motion trace.
  EXPECT_EQ(crossing_effect_asked_, true);
  EXPECT_EQ(dictation_settings_, settings_.dictation);
  EXPECT_TRUE(dictation_hud_);
  EXPECT_EQ(dictation_label_, "PC");
  EXPECT_EQ(dictation_folder_, folder_);
  EXPECT_EQ(dictation_slot_, &dictation_slot_of_parts_);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "velnor-motion-trace.jsonl"));
  // The burst thread and the trace writer. The link's own threads do not come from this spawner
  // and are not counted.
  EXPECT_EQ(threads_.live->load(), 2);

  // The state the tick starts from.
  EXPECT_EQ(runtime->engine().config().local_device_id, link_config_->identity.device_id);
  EXPECT_EQ(runtime->engine().config().emergency_cooldown, std::chrono::seconds(3));
  EXPECT_EQ(test::DesktopRuntimePeer::clipboard_poll_interval(*runtime), std::chrono::milliseconds(250));
  EXPECT_FALSE(runtime->stop_flag()->load());
  EXPECT_EQ(runtime->engine().control_state(), core::ControlState::Disconnected) << "no source negotiated";
  EXPECT_EQ(test::DesktopRuntimePeer::last_capture_callbacks(*runtime), 0U);
  EXPECT_EQ(runtime->take_pending_events(), PendingRuntimeEvents{});
  const RuntimeTimers& timers = runtime->timers();
  // Checks that all timers started from one common instant, using one of them as the reference.
  EXPECT_EQ(timers, RuntimeTimers::at_start(timers.clipboard_polled_at));

  // No session peer and no peer platform yet: claims a session peer would settle are not taken.
  const std::string peer = "1111111111111111";
  const std::string& own = link_config_->identity.device_id;
  // Given straight to the runtime, without a session having begun. Both revisions are 1, but with
  // no peer to settle against, the claims must leave no pending event and no change of control.
  runtime->handle_link_event(net::LinkEvent::Message{core::Message(core::msg::InputSourceState{peer, 1, peer})});
  runtime->handle_link_event(
      net::LinkEvent::Message{core::Message(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 1, peer})});
  runtime->handle_link_event(net::LinkEvent::Message{
      core::Message(core::msg::SharedSettings{1, peer, false, std::nullopt, core::DictationQuality::Accurate})});
  EXPECT_EQ(runtime->take_pending_events(), PendingRuntimeEvents{});
  EXPECT_EQ(runtime->engine().control_state(), core::ControlState::Disconnected);

  // A new session is told the settings copy the runtime started from.
  {
    // The strong pointer lives only in this block. Held any longer, it would keep the link's state
    // alive and fail the final check that nothing is running.
    const auto link_state = link_state_.lock();
    ASSERT_TRUE(link_state);
    // Enters the session into the link's shared state directly, so no connection or handshake is
    // needed.
    link_state->begin_session(
        net::SessionPeer{.device_id = peer,
                         .device_name = "Mac",
                         .platform = core::Platform::Macos,
                         .addr = std::nullopt,
                         .inbound = true});
    // The announcement is made by the tick, not at the moment the session begins, so one tick has
    // to run before the queue is read.
    runtime->tick(std::chrono::milliseconds(8));
    std::vector<core::Message> announced;
    while (auto message = link_state->pop_outbound()) announced.push_back(std::move(*message));
    // The first four messages are checked by position, so their order is part of what is tested:
    // keyboard profile, shared settings, input source, layout. More may follow.
    ASSERT_GE(announced.size(), 4U);
    const auto* profile = announced[0].get_if<core::msg::KeyboardProfileState>();
    const auto* shared = announced[1].get_if<core::msg::SharedSettings>();
    const auto* source = announced[2].get_if<core::msg::InputSourceState>();
    const auto* layout = announced[3].get_if<core::msg::LayoutState>();
    ASSERT_TRUE(profile && shared && source && layout);
    EXPECT_EQ(profile->profile, settings_.keyboard);
    // The settings, source and layout messages name this device as their origin and carry the
    // revisions it started with.
    EXPECT_EQ(*shared, (core::msg::SharedSettings{settings_.shared_revision, own, settings_.clipboard.enabled,
                                                  std::nullopt, core::DictationQuality::Accurate}));
    EXPECT_EQ(*source, (core::msg::InputSourceState{own, settings_.source_revision, own}));
    EXPECT_EQ(*layout, (core::msg::LayoutState{settings_.layout, settings_.layout_revision, own}));
  }

  // No burst has run yet, so the first inbound handoff starts one whatever its sequence.
  {
    core::log::ScopedCapture log;
    HandoffDiagnostic entry;
    entry.direction = HandoffDirection::Inbound;
    entry.phase = HandoffPhase::FirstLocalMotion;
    entry.sequence = 0;
    entry.observed_position = HandoffPoint{10, 20};
    // Puts the handoff into the engine's output queue, from where the next tick picks it up as if
    // the engine had produced it.
    runtime->engine().outputs().push(EngineOutput(entry));
    runtime->tick(std::chrono::milliseconds(8));
    EXPECT_EQ(log.sink().count("starting a crossing burst"), 1U);
  }
  // The burst thread draws it, and the trace writer records what the ticks saw.
  ASSERT_EQ(mock_->crossing_overlays().size(), 1U);
  const auto overlay = mock_->crossing_overlays()[0];
  // Frames and trace lines are written by other threads, so the test waits for them with a limit
  // instead of looking once.
  EXPECT_TRUE(test::eventually([&] { return !overlay->frames().empty(); }));
  EXPECT_TRUE(test::eventually([&] { return !test::read_file(folder_ / "velnor-motion-trace.jsonl").empty(); }));

  // Dropping the runtime stops everything it started.
  runtime = std::unexpected(AppError("dropped"));
  expect_nothing_running();
  EXPECT_EQ(mock_->capture_state().capturing.load(), false);
}

// Runtimes built without a dictation factory open no microphone and start no recogniser.
TEST(RuntimePartsTest, TheDefaultDictationServiceIsTheIdleOne) {
  // Left as constructed: the factory and the process-wide snapshot slot are the defaults, so the
  // result does not depend on the fixture.
  const RuntimeParts parts;
  EXPECT_EQ(parts.dictation_snapshot, &DictationSnapshotSlot::process());
  auto service = parts.make_dictation(DictationServiceStart{});
  EXPECT_NE(dynamic_cast<IdleDictationService*>(service.get()), nullptr);
}

TEST_F(DesktopRuntimeTest, TwoRuntimesLiveInOneProcess) {
  auto first = start();
  ASSERT_TRUE(first) << first.error().full_message();
  // The second start replaces the fixture's mock, so the first one is kept here.
  const auto first_mock = mock_;
  // A folder of its own for the second runtime, so that each has its own trust store and trace
  // file.
  folder_ = dir_ / "second";
  auto second = start();
  ASSERT_TRUE(second) << second.error().full_message();

  EXPECT_NE(first->link().listen_address(), second->link().listen_address());
  EXPECT_NE(first->engine().config().local_device_id, second->engine().config().local_device_id);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "config" / "velnor-motion-trace.jsonl"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "second" / "velnor-motion-trace.jsonl"));

  // Each runtime hears only its own platform.
  first_mock->mock_capture().press(core::KeyCode::A);
  // The key was pressed on the first mock. It must arrive in that runtime alone, which shows that
  // captured events do not pass through anything shared by the process.
  EXPECT_TRUE(test::DesktopRuntimePeer::capture_events(*first).try_recv());
  EXPECT_FALSE(test::DesktopRuntimePeer::capture_events(*second).try_recv());
}

TEST_F(DesktopRuntimeTest, WithoutTheCrossingEffectNoBurstThreadRuns) {
  RuntimeStart record = start_record();
  // Switched off in the start record. The request for the adapter carries the choice too, so both
  // the platform and the burst thread follow it.
  record.crossing_effect = false;
  auto runtime = DesktopRuntime::start(std::move(record), parts());
  ASSERT_TRUE(runtime) << runtime.error().full_message();
  EXPECT_EQ(crossing_effect_asked_, false);
  EXPECT_EQ(threads_.live->load(), 1);  // the trace writer only
}

TEST_F(DesktopRuntimeTest, ATraceFileThatCannotBeCreatedLeavesTheRuntimeWithoutATrace) {
  // A directory takes the place of the trace file, so opening the file for writing fails while the
  // folder itself stays usable.
  std::filesystem::create_directories(folder_ / "velnor-motion-trace.jsonl");
  core::log::ScopedCapture log;
  auto runtime = start();
  ASSERT_TRUE(runtime) << runtime.error().full_message();
  EXPECT_EQ(log.sink().count("could not start the motion diagnostics trace"), 1U);
  EXPECT_EQ(threads_.live->load(), 1);  // the burst thread only
}

TEST_F(DesktopRuntimeTest, ACompanionThreadThatCannotStartIsNoFailure) {
  RuntimeParts refusing = parts();
  // Refuses without calling the counting spawner, so neither companion thread exists. Both are
  // extras, and the runtime is expected to start and say so in the log.
  refusing.spawn_thread = [](std::string,
                             std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  core::log::ScopedCapture log;
  auto runtime = DesktopRuntime::start(start_record(), std::move(refusing));
  ASSERT_TRUE(runtime) << runtime.error().full_message();
  // Started without both: each says so once.
  EXPECT_EQ(log.sink().count(kBurstThreadFailedText), 1U);
  EXPECT_EQ(log.sink().count("could not start the motion diagnostics trace"), 1U);
}

// --- Start failures ---------------------------------------------------------------------------------

TEST_F(DesktopRuntimeTest, APlatformThatCannotBeMadeFailsTheStart) {
  RuntimeParts failing = parts();
  failing.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return std::unexpected(platform::PlatformError::unsupported("no display"));
  };
  auto runtime = DesktopRuntime::start(start_record(), std::move(failing));
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "could not initialise the platform adapter");
  // The full text joins the runtime's own message and the text of its cause, while message() gives
  // only the first part.
  EXPECT_EQ(runtime.error().full_message(),
            "could not initialise the platform adapter: unsupported on this platform: no display");
  // The link factory stores its record when called, so an empty record proves that the start did
  // not get that far.
  EXPECT_FALSE(link_config_) << "nothing after the adapter is built";
  expect_nothing_running();
}

// Each of these once started a runtime that spun, injected NaN or failed every session.
TEST_F(DesktopRuntimeTest, SettingsValuesTheProgramCannotUseFailTheStartBeforeAnythingIsBuilt) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The largest count of milliseconds in 64 bits. In nanoseconds durations end near 9.22e18, so
  // 9'300'000'000'000 ms, or 9.3e18 ns, is just too long as well. The limit of 1e12 ms gives 1e18
  // ns and fits.
  const auto huge = std::chrono::milliseconds(9'223'372'036'854'775'807);
  // One error is reported at a time, so the texts also show the order of the checks. NaN fails the
  // test for a positive scale, which infinity passes, and infinity is then caught as not finite.
  const struct {
    std::function<void(core::Config&)> change;
    std::string text;
  } cases[] = {
      {[&](core::Config& c) { c.behaviour.motion_scale = inf; }, "motion_scale must be a finite number"},
      {[&](core::Config& c) { c.behaviour.motion_scale = nan; }, "motion_scale must be positive"},
      {[&](core::Config& c) { c.behaviour.edge_push_threshold_px = inf; },
       "edge_push_threshold_px must be a finite number"},
      {[&](core::Config& c) { c.behaviour.entry_inset_px = nan; }, "entry_inset_px must be a finite number"},
      {[&](core::Config& c) { c.display.width = nan; }, "display.width must be a finite number"},
      {[&](core::Config& c) { c.network.reconnect_max_delay = huge; },
       "reconnect_max_delay must not exceed 1000000000000 ms"},
      {[&](core::Config& c) { c.network.reconnect_initial_delay = std::chrono::milliseconds(9'300'000'000'000); },
       "reconnect_initial_delay must not exceed 1000000000000 ms"},
      {[&](core::Config& c) { c.network.heartbeat_timeout = std::chrono::milliseconds(9'300'000'000'000); },
       "heartbeat_timeout must not exceed 1000000000000 ms"},
      {[&](core::Config& c) { c.network.heartbeat_interval = huge; },
       "heartbeat_interval must not exceed 1000000000000 ms"},
      {[&](core::Config& c) { c.clipboard.poll_interval = huge; },
       "clipboard.poll_interval must not exceed 1000000000000 ms"},
      // Loops without a pause: tens of thousands of dials a second, heartbeats back to back.
      {[&](core::Config& c) {
         // Both delays are zero here, so the order of initial and maximum is fine and it is the
         // lower limit that must catch them. The initial delay is reported first.
         c.network.reconnect_initial_delay = std::chrono::milliseconds(0);
         c.network.reconnect_max_delay = std::chrono::milliseconds(0);
       },
       "reconnect_initial_delay must be at least 10 ms"},
      {[&](core::Config& c) { c.network.reconnect_max_delay = std::chrono::milliseconds(5); },
       "reconnect_max_delay must be at least 10 ms"},
      {[&](core::Config& c) {
         // One millisecond above the maximum: each value is acceptable alone and only the pair is
         // wrong.
         c.network.reconnect_initial_delay = c.network.reconnect_max_delay + std::chrono::milliseconds(1);
       },
       "reconnect_initial_delay must not exceed reconnect_max_delay"},
      {[&](core::Config& c) { c.network.heartbeat_interval = std::chrono::milliseconds(0); },
       "heartbeat_interval must be at least 100 ms"},
  };
  const core::Config usable = settings_;
  for (const auto& c : cases) {
    // Starts each case from the usable settings, so that its message comes from its own change and
    // not from one made before.
    settings_ = usable;
    c.change(settings_);
    // Reset for each case; otherwise a note left by one case could be taken for the adapter of the
    // next.
    crossing_effect_asked_.reset();
    auto runtime = start();
    ASSERT_FALSE(runtime) << c.text;
    EXPECT_EQ(runtime.error().message(), "configuration error: " + c.text);
    EXPECT_FALSE(crossing_effect_asked_) << "no platform adapter was asked for: " << c.text;
    EXPECT_FALSE(link_config_) << c.text;
    expect_nothing_running();
  }
}

TEST_F(DesktopRuntimeTest, DeniedPermissionsFailTheStartWithOneTextListingEach) {
  // Two denied entries among a granted and an unknown one: only the denied ones may appear in the
  // text, in the order of the report.
  permission_report_ = std::vector<PermissionStatus>{
      {PermissionKind::Accessibility, PermissionState::Denied, "Allow Velnor to control the computer."},
      {PermissionKind::InputMonitoring, PermissionState::Granted, "fine"},
      {PermissionKind::LowLevelHooks, PermissionState::Denied, "Hooks were refused."},
      {PermissionKind::InputMonitoring, PermissionState::Unknown, "not asked"},
  };
  auto runtime = start();
  ASSERT_FALSE(runtime);
  // The text is built as a heading, then for each denied permission its name and its detail on the
  // following line, with an empty line between the blocks.
  EXPECT_EQ(runtime.error().message(),
            "Velnor is missing a required permission:\n\n"
            "accessibility\nAllow Velnor to control the computer.\n\n"
            "low_level_hooks\nHooks were refused.");
  EXPECT_FALSE(runtime.error().cause());
  EXPECT_FALSE(link_config_);
  expect_nothing_running();
}

TEST(MissingPermissionsText, NothingDeniedIsNoFailure) {
  // No text means that the start may go on. This holds for an empty report as well as for states
  // that are merely unknown.
  EXPECT_FALSE(missing_permissions_text({}));
  const std::vector<PermissionStatus> granted{{PermissionKind::LowLevelHooks, PermissionState::Granted, "x"},
                                              {PermissionKind::Accessibility, PermissionState::Unknown, "y"}};
  EXPECT_FALSE(missing_permissions_text(granted));
}

TEST_F(DesktopRuntimeTest, AnUnusableConfigurationFolderFailsTheStartWithItsOwnError) {
  // A plain file at the path of the folder makes it impossible to create the directory. The error
  // must name the path and come before the link is started.
  test::write_file(folder_, "not a folder");
  auto runtime = start();
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "could not create " + folder_.string());
  EXPECT_FALSE(link_config_);
  expect_nothing_running();
}

TEST_F(DesktopRuntimeTest, ALinkThatCannotListenFailsTheStart) {
  // Stays open until the end of the test and so holds the port that the runtime is then told to
  // use.
  auto taken = net::TcpListener::bind(net::SocketAddress(core::IpAddress::v4_loopback(), 0)).value();
  settings_.network.port = taken.local_address().value().port();
  auto runtime = start();
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "could not start the peer link");
  // The original network error is kept as the cause and can be read back by type, so callers can
  // tell a port in use from other failures without parsing the text.
  const auto* cause = runtime.error().cause_if<net::NetError>();
  ASSERT_NE(cause, nullptr);
  EXPECT_TRUE(cause->is_address_in_use());
  EXPECT_EQ(runtime.error().error_code(), cause->io_error().code);
  expect_nothing_running();
}

TEST_F(DesktopRuntimeTest, CaptureThatCannotStartFailsTheStartAndStopsTheLink) {
  // The report says granted; the hooks are refused all the same.
  permission_report_ = std::vector<PermissionStatus>{{PermissionKind::LowLevelHooks, PermissionState::Granted, ""}};
  // Set on the mock itself, not in the report. The permission check therefore passes, and the
  // refusal comes only when capture starts.
  capture_permission_ = PermissionState::Denied;
  auto runtime = start();
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "could not start input capture");
  const auto* cause = runtime.error().cause_if<platform::PlatformError>();
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(cause->kind(), platform::PlatformError::Kind::PermissionDenied);
  // Guards the checks below: without a started link, its absence afterwards would prove nothing.
  ASSERT_TRUE(bound_) << "the link had been started";
  expect_nothing_running();
  // Its listener is gone too: the port can be bound again.
  EXPECT_TRUE(net::TcpListener::bind(*bound_));
}

TEST_F(DesktopRuntimeTest, APointerOutputThatCannotStartFailsTheStartAndUndoesEverything) {
  RuntimeParts failing = parts();
  failing.start_pointer_output = [](std::shared_ptr<platform::InputInjector>,
                                    std::shared_ptr<core::Telemetry>) -> std::expected<MotionInjector, AppError> {
    return std::unexpected(AppError("could not start the pointer output thread",
                                    std::make_error_code(std::errc::resource_unavailable_try_again)));
  };
  auto runtime = DesktopRuntime::start(start_record(), std::move(failing));
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "could not start the pointer output thread");
  // One thread was started and, as the next check shows, none is left. The failed start has
  // therefore ended the burst thread itself, and the trace writer had not begun.
  EXPECT_EQ(threads_.started->load(), 1) << "the burst thread had started";
  expect_nothing_running();
}

// --- The link's start record ---------------------------------------------------------------------------

class RuntimeLinkConfigTest : public ::testing::Test {
 protected:
  RuntimeLinkConfigTest() {
    settings_ = core::Config::create("Desk PC", core::Role::Receiver, core::ScreenArrangement::WindowsLeft);
    settings_.network.listen_addr = core::IpAddress::v4(192, 168, 1, 5);
    settings_.network.port = 47000;
    settings_.network.peer_addr = "mac.local";
    settings_.network.heartbeat_interval = std::chrono::milliseconds(750);
    settings_.network.heartbeat_timeout = std::chrono::milliseconds(3500);
    settings_.network.reconnect_initial_delay = std::chrono::milliseconds(300);
    settings_.network.reconnect_max_delay = std::chrono::milliseconds(20000);
    settings_.network.outbound_queue_capacity = 77;
  }

  // The confirmer notes the code it is asked about, which lets a test prove that the record
  // carries this very function.
  net::LinkConfig build(const std::optional<PendingRoute>& route) {
    auto confirmer = [this](std::string_view code, std::string_view, std::string_view) {
      asked_ = std::string(code);
      return true;
    };
    return build_link_config(settings_, identity_, "/cfg/trusted_peers.json", confirmer, route);
  }

  core::Config settings_;
  net::DeviceIdentity identity_ = net::generate_identity("Desk PC").value();
  std::string asked_;
};

TEST_F(RuntimeLinkConfigTest, APendingRouteIsDialledAndItsDeviceExpected) {
  // The route differs from the settings in both host and port (47921 against 47000), so the result
  // shows that it takes precedence over the configured peer address.
  const PendingRoute route{.device_id = "0123456789abcdef",
                           .address = net::SocketAddress(core::IpAddress::v4(192, 168, 1, 20), 47921)};
  const net::LinkConfig config = build(route);

  EXPECT_EQ(config.peer_address, "192.168.1.20:47921");
  EXPECT_EQ(config.expected_peer_device_id, "0123456789abcdef");

  EXPECT_EQ(config.identity.device_id, identity_.device_id);
  EXPECT_EQ(config.identity.device_name, "Desk PC");
  EXPECT_EQ(config.identity.public_key, identity_.public_key);
  EXPECT_EQ(config.identity.private_key, identity_.private_key);
  EXPECT_EQ(config.trust_store_path, "/cfg/trusted_peers.json");
  EXPECT_EQ(config.backoff.initial_delay, std::chrono::milliseconds(300));
  EXPECT_EQ(config.backoff.max_delay, std::chrono::milliseconds(20000));
  // The growth factor, the jitter, the missing limit on attempts and the handshake and pairing
  // timeouts are not set by the fixture; these are the values the record has to come out with.
  EXPECT_EQ(config.backoff.multiplier, 2.0);
  EXPECT_EQ(config.backoff.jitter, 0.2);
  EXPECT_FALSE(config.backoff.max_attempts);
  EXPECT_EQ(config.heartbeat_interval, std::chrono::milliseconds(750));
  EXPECT_EQ(config.heartbeat_timeout, std::chrono::milliseconds(3500));
  EXPECT_EQ(config.handshake_timeout, std::chrono::seconds(5));
  EXPECT_EQ(config.pairing_timeout, std::chrono::seconds(120));
  EXPECT_EQ(config.listen_addr, net::SocketAddress(core::IpAddress::v4(192, 168, 1, 5), 47000));
  EXPECT_EQ(config.queue_capacity, 77U);
  // The configured port serves twice: as the port to listen on and as the default port of the
  // record. The configured peer address, mac.local, names none itself.
  EXPECT_EQ(config.default_port, 47000);
  ASSERT_TRUE(config.pairing_confirmer);
  EXPECT_TRUE(config.pairing_confirmer("123456", "Mac", "0123456789abcdef"));
  EXPECT_EQ(asked_, "123456");
  EXPECT_FALSE(config.run_session) << "the starter supplies the session runner";
}

TEST_F(RuntimeLinkConfigTest, PeerAddressComesFromTheRouteElseTheSettingsElseNowhere) {
  EXPECT_EQ(build(std::nullopt).peer_address, "mac.local");
  // Only a pending route ties the link to one device. An address from the settings says where to
  // dial, but not who has to answer.
  EXPECT_FALSE(build(std::nullopt).expected_peer_device_id);

  const PendingRoute v6{.device_id = "fedcba9876543210",
                        .address = net::SocketAddress(core::IpAddress::v6_groups({0xfd00, 0, 0, 0, 0, 0, 0, 7}), 47921)};
  // An IPv6 address is written in brackets, as its own colons could not be told from the one
  // before the port.
  EXPECT_EQ(build(v6).peer_address, "[fd00::7]:47921");

  // With neither a route nor a configured address there is nothing to dial. The record then leaves
  // the address unset, and the link can only be reached by others.
  settings_.network.peer_addr.reset();
  const net::LinkConfig listen_only = build(std::nullopt);
  EXPECT_FALSE(listen_only.peer_address);
  EXPECT_FALSE(listen_only.expected_peer_device_id);
}

TEST_F(RuntimeLinkConfigTest, AnIpv6ListenAddressKeepsItsFamily) {
  settings_.network.listen_addr = *core::IpAddress::parse("::");
  // The unspecified IPv6 address must stay one and not turn into its IPv4 counterpart, 0.0.0.0.
  EXPECT_EQ(build(std::nullopt).listen_addr, net::SocketAddress(core::IpAddress::v6_unspecified(), 47000));
}

// A record built in memory may skip validation; the link's start record then saturates.
TEST_F(RuntimeLinkConfigTest, DurationsTooLongForNanosecondsSaturateInsteadOfWrapping) {
  // Just over the edge: 9.3e12 ms is 9.3e18 ns, while 64 bits end near 9.22e18. A plain conversion
  // would overflow here, so the result has to stop at the largest duration.
  settings_.network.reconnect_initial_delay = std::chrono::milliseconds(9'300'000'000'000);
  settings_.network.reconnect_max_delay = std::chrono::milliseconds::max();
  settings_.network.heartbeat_interval = std::chrono::milliseconds::max();
  settings_.network.heartbeat_timeout = std::chrono::milliseconds::max();
  const net::LinkConfig config = build(std::nullopt);
  EXPECT_EQ(config.backoff.initial_delay, std::chrono::nanoseconds::max());
  EXPECT_EQ(config.backoff.max_delay, std::chrono::nanoseconds::max());
  EXPECT_EQ(config.heartbeat_interval, std::chrono::nanoseconds::max());
  EXPECT_EQ(config.heartbeat_timeout, std::chrono::nanoseconds::max());
}

}  // namespace
}  // namespace brindlepot::app
