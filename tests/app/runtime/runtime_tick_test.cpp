/*
 * Drives a DesktopRuntime one tick at a time from the test's own thread and plays the peer itself.
 * The fixture builds the runtime on a mock platform; a test opens a session on the link's shared
 * state, posts link events, ticks, and then reads the outbound queue, the pending events, the
 * settings file or the captured log. Time comes from a clock the test controls, so budgets and
 * timeouts are checked without real waiting. The clock, settings, folder and dictation factory
 * have to be set before start(), which hands them to the runtime, and a session has to be opened
 * before peer messages count. The last test needs no runtime: it checks the motion stall rule as a
 * plain function.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/dictation/speech_dictation_service.h"
#include "app/runtime/desktop_runtime.h"
#include "app/runtime/motion_stall.h"
#include "app/runtime/revision_merge.h"
#include "app/runtime/runtime_thread.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "net/link/peer_link.h"
#include "platform/mock/mock_adapter.h"
#include "support/dictation_fakes.h"
#include "support/fake_audio_backend.h"
#include "support/fake_clock.h"
#include "support/file_util.h"
#include "support/desktop_runtime_peer.h"
#include "support/peer_link_peer.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
// This computer's id lies between the two peer ids. When revisions are equal the greater id wins,
// so kGreaterPeer wins a tie against this computer and kSmallerPeer loses one.
constexpr std::string_view kOwnId = "5555555555555555";
constexpr std::string_view kGreaterPeer = "9999999999999999";
constexpr std::string_view kSmallerPeer = "1111111111111111";

// Moves on by a fixed step at every reading, as time passes while a tick works.
class SteppingClock final : public core::Clock {
 public:
  // Each reading costs 50 µs, so a budget of 8 ms is used up after 160 readings even if nothing
  // sleeps.
  core::Instant now() const override { return core::Instant(now_ += std::chrono::microseconds(50)); }
  std::int64_t unix_micros() const override { return 1'700'000'000'000'000; }
  void sleep_for(core::Duration duration) const override { now_ += duration; }

 private:
  // Mutable because the Clock interface reads through const methods, while here a reading itself
  // moves the time.
  mutable core::Duration now_ = std::chrono::hours(1);
};

// Moves only when a wait runs its full length. A wait while `arrival` is set runs it instead,
// as if something came in while the pass slept, and returns as a woken wait does.
class ArrivalClock final : public core::Clock {
 public:
  core::Instant now() const override { return core::Instant(core::Duration(now_.load())); }
  std::int64_t unix_micros() const override { return 1'700'000'000'000'000; }
  void sleep_for(core::Duration duration) const override { now_ += duration.count(); }
  // The lock is released for the length of the wait, as a condition variable does, so that an
  // arrival may take the same mutex without deadlock. It is held again on return, as the caller
  // expects.
  void wait_on(std::condition_variable&, std::unique_lock<std::mutex>& lock, core::Duration limit) const override {
    lock.unlock();
    if (arrival) {
      // The slot is emptied before the call, so an arrival runs once and the next wait runs its
      // full length. An empty slot also tells the test that the pass really got as far as waiting.
      // On this path the time does not move.
      std::exchange(arrival, nullptr)();
    } else {
      sleep_for(limit);
    }
    lock.lock();
  }

  mutable std::function<void()> arrival;

 private:
  // Atomic because the runtime's threads may read the time while the test's thread moves it. The
  // raw tick count is stored, and now() turns it back into a duration.
  mutable std::atomic<core::Duration::rep> now_{std::chrono::duration_cast<core::Duration>(std::chrono::hours(1)).count()};
};

// A runtime on the mock platform whose link runs no sessions: the test opens a session on the
// link's shared state, posts the link's events and reads what the runtime queued for the peer.
class RuntimeTickTest : public ::testing::Test {
 protected:
  RuntimeTickTest() {
    settings_ = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    settings_.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. A
    // settings file with this port can be saved but not loaded.
    settings_.network.port = 0;
  }

  void start() {
    // Everything the runtime needs is taken from the fixture at this moment; changing settings_,
    // folder_ or runtime_clock_ afterwards has no effect on a runtime that is already running.
    RuntimeStart record;
    record.settings = settings_.clone();
    record.identity = net::generate_identity("Desk PC").value();
    // The generated id is replaced with a fixed one, since the merge rules compare ids and the
    // expected winner must be the same on every run.
    record.identity.device_id = std::string(kOwnId);
    // Declines every pairing. Sessions are opened directly on the shared state, so no test needs a
    // pairing to succeed.
    record.pairing_confirmer = [](std::string_view, std::string_view, std::string_view) { return false; };
    record.config_folder = folder_;
    record.crossing_effect = false;
    RuntimeParts parts;
    parts.clock = runtime_clock_;
    if (make_dictation_) parts.make_dictation = make_dictation_;
    parts.make_platform = [this](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      auto mock = std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
      // The runtime takes ownership of the adapter and the fixture keeps only a bare pointer,
      // which is valid no longer than the runtime that holds the adapter.
      mock_ = mock.get();
      return mock;
    };
    parts.start_link = [](net::LinkConfig config) {
      // The session body returns success at once, so the link itself exchanges nothing and the
      // queues hold only what the test and the runtime put there.
      config.run_session = [](net::SessionAttempt&) -> std::expected<void, net::NetError> { return {}; };
      // The link keeps real time whatever clock the runtime was given. Moving the fake clock
      // therefore does not move the link's own times.
      config.clock = &core::system_clock();
      return net::PeerLink::start(std::move(config));
    };
    auto made = DesktopRuntime::start(std::move(record), std::move(parts));
    ASSERT_TRUE(made) << made.error().full_message();
    runtime_.emplace(std::move(*made));
    runtime_->set_diagnostic_writer([this](std::string_view line) { stderr_lines_.emplace_back(line); });
  }

  net::LinkShared& link() { return *test::PeerLinkPeer::shared(runtime_->link()); }

  // The tick lets the runtime notice the session and queue its opening messages. A test interested
  // only in later traffic calls sent() once afterwards to discard them.
  void connect(std::string_view peer, bool inbound = true, std::optional<net::SocketAddress> addr = std::nullopt) {
    link().begin_session(net::SessionPeer{.device_id = std::string(peer),
                                          .device_name = "Mac",
                                          .platform = core::Platform::Macos,
                                          .addr = addr,
                                          .inbound = inbound});
    runtime_->tick(milliseconds(8));
  }

  // One tick handles the posted event, so any answer is already in the outbound queue on return.
  void receive(core::Message message) {
    link().post_event(net::LinkEvent::Message{std::move(message)});
    runtime_->tick(milliseconds(8));
  }

  // Popping empties the queue: each call returns only what was queued since the call before, in
  // order.
  std::vector<core::Message> sent() {
    std::vector<core::Message> out;
    while (auto message = link().pop_outbound()) out.push_back(std::move(*message));
    return out;
  }
  // The shared settings as the runtime holds them: what it tells the session peer when asked.
  core::msg::SharedSettings shared_settings_sent() {
    (void)sent();
    // The queue was emptied just before, so the first SharedSettings found below comes from this
    // call and not from the session start.
    runtime_->send_shared_settings();
    for (const auto& message : sent()) {
      if (const auto* shared = message.get_if<core::msg::SharedSettings>()) return *shared;
    }
    // ADD_FAILURE is used because the fatal assertions return without a value and cannot stand in
    // a function that returns one. The test fails and goes on with default settings.
    ADD_FAILURE() << "no SharedSettings sent";
    return {};
  }
  // Drains the queue as sent() does. All statuses share one message kind, so they are told apart
  // by code, as in "status:input_runtime_alive_v1".
  std::vector<std::string> sent_kinds() {
    std::vector<std::string> kinds;
    for (const auto& message : sent()) {
      if (const auto* status = message.get_if<core::msg::Status>()) {
        kinds.push_back("status:" + status->code);
      } else {
        kinds.emplace_back(message.kind_name());
      }
    }
    return kinds;
  }

  std::filesystem::path settings_path() const { return folder_ / "brindlepot.toml"; }

  // What the runtime tells the peer of a new session with `peer`, read from its settings copy:
  // the session before it is let go first.
  std::vector<core::Message> session_start_sent(std::string_view peer) {
    // The session is dropped on the shared state and the runtime is told through the event. The
    // tick in between handles the end before the next session opens; whatever it queued is
    // discarded, so the result holds only the new session's opening.
    link().drop_session();
    link().post_event(net::LinkEvent::Disconnected{"gone", true});
    runtime_->tick(milliseconds(8));
    (void)sent();
    connect(peer);
    return sent();
  }
  template <class T>
  static T first_of(const std::vector<core::Message>& messages) {
    for (const auto& message : messages) {
      if (const auto* found = message.get_if<T>()) return *found;
    }
    ADD_FAILURE() << "no " << T::kWireName << " sent";
    return {};
  }

  // A session with a peer that agrees this computer holds the pointer.
  void negotiate_local() {
    // The peer's claim names this computer as controller at revision 0, which matches the
    // fixture's own role and revision. Both sides agree, so control goes from disconnected to
    // local.
    connect(kSmallerPeer);
    receive(core::msg::InputSourceState{std::string(kOwnId), 0, std::string(kSmallerPeer)});
    ASSERT_EQ(runtime_->engine().control_state(), core::ControlState::Local);
  }

  void post_realtime(std::uint64_t handoff_sequence) {
    // Only the handoff sequence varies between calls, because it decides whether the motion
    // belongs to the current handoff or is stale. The other fields are fixed filler.
    link().post_event(net::LinkEvent::RealtimeMotion{core::msg::MouseMotion{.handoff_sequence = handoff_sequence,
                                                                            .sequence = 1,
                                                                            .captured_at_us = 1,
                                                                            .sent_at_us = 2,
                                                                            .target_dx = 1.0,
                                                                            .target_dy = 0.0}});
    runtime_->tick(milliseconds(8));
  }

  test::FakeClock clock_;
  SteppingClock stepping_clock_;
  ArrivalClock arrival_clock_;
  // Outlives the runtime, whose threads read it to the end.
  const core::Clock* runtime_clock_ = &clock_;
  // Declared before the runtime and so destroyed after it: the folder still exists while the
  // runtime shuts down.
  test::TempDir dir_;
  // Only a path at this point. Several tests take the existence of the settings file in it as
  // proof that the runtime saved something.
  std::filesystem::path folder_ = dir_ / "config";
  core::Config settings_;
  platform::MockAdapter* mock_ = nullptr;
  // None: the idle dictation service.
  DictationServiceFactory make_dictation_;
  // Optional so that a table test can end one runtime with reset() and start another with
  // different settings.
  std::optional<DesktopRuntime> runtime_;
  std::vector<std::string> stderr_lines_;
};

TEST_F(RuntimeTickTest, SessionStartSendsFourMessagesInOrderAndGatesPeerInput) {
  start();
  connect(kSmallerPeer);
  const auto first = sent();
  std::vector<std::string> kinds;
  for (const auto& message : first) kinds.emplace_back(message.kind_name());
  // Fatal, because the iterator range and first[2] below would read past the end of a shorter
  // list.
  ASSERT_GE(kinds.size(), 4U);
  EXPECT_EQ(
      std::vector<std::string>(kinds.begin(), kinds.begin() + 4),
      (std::vector<std::string>{"keyboard_profile_state", "shared_settings", "input_source_state", "layout_state"}));
  const auto* claim = first[2].get_if<core::msg::InputSourceState>();
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->controller_device_id, kOwnId);

  // Before the source is negotiated only the runtime's own statuses count.
  core::log::ScopedCapture log;
  // After negotiation this code could pause sharing; before it the status is only logged and the
  // engine stays unpaused.
  receive(core::msg::Status{.level = core::StatusLevel::Warning, .code = "input_safety_pause_v1", .message = "x"});
  EXPECT_EQ(log.sink().count("ignored input before source negotiation"), 1U);
  EXPECT_FALSE(runtime_->engine().paused());
  // The time is copied before the clock moves. An alive status counts even before negotiation, so
  // the stored time must move on by at least the 500 ms added next.
  const auto before = *runtime_->timers().peer_alive_at;
  clock_.advance(milliseconds(500));
  receive(core::msg::Status{.level = core::StatusLevel::Info, .code = "input_runtime_alive_v1", .message = {}});
  EXPECT_GE(*runtime_->timers().peer_alive_at, before + milliseconds(500));
  EXPECT_EQ(runtime_->engine().control_state(), core::ControlState::Disconnected) << "no source negotiated";

  // The connected device is the session peer: its layout claim is taken, not refused.
  receive(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 1, std::string(kSmallerPeer)});
  EXPECT_TRUE(runtime_->take_pending_events().layout_synced);
  EXPECT_TRUE(runtime_->link_ready());
}

TEST_F(RuntimeTickTest, AliveEvery250msAndPeerSilencePausesAfterTwoSecondsUntilDisconnected) {
  start();
  connect(kSmallerPeer);
  (void)sent();
  int alive = 0;
  for (int i = 0; i < 100; ++i) {  // 100 ticks of 8 ms (the fake clock moves only by the sleeps)
    runtime_->tick(milliseconds(8));
    for (const auto& kind : sent_kinds()) alive += kind == "status:input_runtime_alive_v1";
  }
  // 100 ticks × 4 ms of sleep = 400 ms → one alive at 250 ms (the first went out at connect).
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(runtime_->engine().paused());
  // The loop already left about 400 ms without a word from the peer, which was not enough to
  // pause. With these 1700 ms the silence reaches about 2100 ms, past the limit of two seconds.
  clock_.advance(milliseconds(1700));
  runtime_->tick(milliseconds(8));
  ASSERT_TRUE(runtime_->engine().paused());
  EXPECT_EQ(*runtime_->engine().safety_pause_reason(),
            "The other computer stopped responding to input; physical controls have been released.");

  link().post_event(net::LinkEvent::Disconnected{"gone", true});
  runtime_->tick(milliseconds(8));
  // The time of the last sign of life goes with the session, so no silence is counted while there
  // is no peer.
  EXPECT_FALSE(runtime_->timers().peer_alive_at);
  const PendingRuntimeEvents pending = runtime_->take_pending_events();
  // The optional must hold a value, and that value must be false: the interface is actively told
  // that no profile is saved on a peer, which differs from having no news.
  ASSERT_TRUE(pending.profile_saved_on_peer);
  EXPECT_FALSE(*pending.profile_saved_on_peer);
  // No session peer any more: a claim by the former one is not taken.
  receive(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 1, std::string(kSmallerPeer)});
  EXPECT_FALSE(runtime_->take_pending_events().layout_synced);
}

// What the interface learns when the link ends an attempt: only refusals it cannot cure by
// retrying, told the way the interface shows them, and whether they last.
TEST_F(RuntimeTickTest, RefusalsNoRetryCuresReachTheInterface) {
  using Kind = net::NetError::Kind;
  struct Case {
    const char* name;
    net::LinkEvent::Disconnected ended;
    std::optional<LinkRefused> told;
  };
  // The texts come from NetError itself, so the expected refusal holds the same wording as the
  // event, prefix included.
  const std::string damaged =
      net::NetError::config("the trust store /c/trusted_peers.json could not be read: serialization failed: EOF")
          .message();
  const std::string pinned = net::NetError::pinned_key_mismatch("0123456789abcdef").message();
  // Each end gives a text, whether the link may retry and the kind of error. The first two may be
  // retried and tell the interface nothing. Of the others, the damaged trust store and the wrong
  // key are reported as lasting (true), the declined pairing and the differing codes as not
  // lasting (false).
  const Case cases[] = {
      {"a clean end", {"session ended", true}, std::nullopt},
      {"a retryable failure", {"the peer did not respond within the heartbeat timeout", true, Kind::HeartbeatTimeout},
       std::nullopt},
      {"a trust store that cannot be read", {damaged, false, Kind::Config}, LinkRefused{damaged, true}},
      {"a pinned key that does not match", {pinned, false, Kind::PinnedKeyMismatch}, LinkRefused{pinned, true}},
      {"a person declined", {"pairing was declined", false, Kind::PairingDeclined},
       LinkRefused{"pairing was declined", false}},
      {"the codes differed",
       {"the short authentication codes did not match", false, Kind::PairingCodeMismatch},
       LinkRefused{"the short authentication codes did not match", false}},
  };
  start();
  // One runtime goes through the cases in turn, and its pending events are taken after each, so a
  // refusal is checked against the case that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link().post_event(c.ended);
    runtime_->tick(milliseconds(8));
    EXPECT_EQ(runtime_->take_pending_events().link_refused, c.told);
  }
}

TEST_F(RuntimeTickTest, StopFlagMakesTheTickDoNothing) {
  start();
  // The key press is queued before the flag is set. Finding it still in the queue after the tick
  // shows that the tick returned before it touched captured input.
  mock_->mock_capture().press(core::KeyCode::A);
  runtime_->stop_flag()->store(true);
  EXPECT_FALSE(runtime_->tick(milliseconds(8)));
  EXPECT_TRUE(test::DesktopRuntimePeer::capture_events(*runtime_).try_recv());
}

// One merge between this computer's role and revision and a claim by the peer. When
// peer_claims_controller is false, the peer names this computer as controller instead of itself.
// synced says whether the claim is expected to be adopted, which must show both as a pending event
// and as a saved settings file.
struct SourceCase {
  std::string name;
  core::Role local_role;
  std::uint64_t local_revision;
  std::string_view peer;
  bool peer_claims_controller;
  std::uint64_t peer_revision;
  core::Role expected_role;
  std::uint64_t expected_revision;
  bool synced;
};

TEST_F(RuntimeTickTest, InputSourceMergesByRevisionThenDeviceId) {
  // With both at revision 0, ids decide: 9999... is greater than 5555..., so that peer becomes
  // controller, while 1111... loses and this computer keeps the role. Unequal revisions decide
  // without the ids: 9 beats 5 although the peer's id is smaller, and 3 loses to 9 although the
  // peer's id is greater.
  const std::vector<SourceCase> cases = {
      {"both_claim_greater_peer_wins", core::Role::Controller, 0, kGreaterPeer, true, 0, core::Role::Receiver, 0, true},
      {"both_claim_smaller_peer_loses", core::Role::Controller, 0, kSmallerPeer, true, 0, core::Role::Controller, 0,
       false},
      {"higher_revision_adopted", core::Role::Controller, 5, kSmallerPeer, true, 9, core::Role::Receiver, 9, true},
      {"lower_revision_ignored", core::Role::Receiver, 9, kGreaterPeer, false, 3, core::Role::Receiver, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.role = c.local_role;
    settings_.source_revision = c.local_revision;
    // Each case gets its own folder, or a file saved by an earlier case would make the existence
    // check below pass or fail wrongly.
    folder_ = dir_ / c.name;
    start();
    connect(c.peer);
    (void)sent();
    receive(core::msg::InputSourceState{
        .controller_device_id = c.peer_claims_controller ? std::string(c.peer) : std::string(kOwnId),
        .revision = c.peer_revision,
        .author_device_id = std::string(c.peer)});
    // A claim that loses the merge still completes the negotiation; only the resulting role
    // depends on who won.
    EXPECT_NE(runtime_->engine().control_state(), core::ControlState::Disconnected) << "source negotiated";
    EXPECT_EQ(runtime_->engine().config().role, c.expected_role);
    EXPECT_EQ(runtime_->engine().control_state(),
              c.expected_role == core::Role::Controller ? core::ControlState::Local : core::ControlState::Remote);
    EXPECT_EQ(runtime_->take_pending_events().input_source_synced.has_value(), c.synced);
    EXPECT_EQ(std::filesystem::exists(settings_path()), c.synced);
    // The revision is read from the opening messages of a fresh session, which shows what the
    // runtime holds in its own settings copy after the merge.
    EXPECT_EQ(first_of<core::msg::InputSourceState>(session_start_sent(c.peer)).revision, c.expected_revision);
    runtime_.reset();
  }
}

TEST_F(RuntimeTickTest, InvalidClaimsDropTheSession) {
  struct Case {
    std::string name;
    core::Message claim;
  };
  const std::string peer(kSmallerPeer);
  // A claim has to name one of the two computers as controller, be authored by the peer that sent
  // it and carry a revision that can be stored; kRevisionLimit itself is already too high. Each
  // case breaks one of these rules and keeps the others.
  const std::vector<Case> cases = {
      {"third_device_controller", core::Message(core::msg::InputSourceState{"7777777777777777", 1, peer})},
      {"foreign_author", core::Message(core::msg::InputSourceState{peer, 1, "7777777777777777"})},
      {"unstorable_source_revision", core::Message(core::msg::InputSourceState{peer, kRevisionLimit, peer})},
      {"foreign_layout_author",
       core::Message(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 1, "7777777777777777"})},
      {"unstorable_layout_revision",
       core::Message(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, ~0ULL, peer})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_ = dir_ / c.name;
    start();
    connect(kSmallerPeer);
    // Kept as the baseline: the opening messages of a later session must equal these if the
    // refused claim changed nothing.
    const std::vector<core::Message> announced = sent();
    ASSERT_TRUE(runtime_->link_ready());
    core::log::ScopedCapture log;
    receive(c.claim);
    EXPECT_FALSE(runtime_->link_ready());
    // The two counts are added, so one table serves both kinds of claim: exactly one of the two
    // messages must be logged, and only once.
    EXPECT_EQ(log.sink().count("ignored an invalid input-source claim from the peer") +
                  log.sink().count("ignored an invalid layout claim from the peer"),
              1U);
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
    // The settings copy is unchanged: a new session is told what the first one was.
    const std::vector<core::Message> again = session_start_sent(kSmallerPeer);
    EXPECT_EQ(first_of<core::msg::InputSourceState>(again), first_of<core::msg::InputSourceState>(announced));
    EXPECT_EQ(first_of<core::msg::LayoutState>(again), first_of<core::msg::LayoutState>(announced));
    EXPECT_EQ(first_of<core::msg::SharedSettings>(again), first_of<core::msg::SharedSettings>(announced));
    EXPECT_EQ(first_of<core::msg::KeyboardProfileState>(again),
              first_of<core::msg::KeyboardProfileState>(announced));
    runtime_.reset();
  }
}

TEST_F(RuntimeTickTest, SharedSettingsMergeAndUnstorableRevisionIsDropped) {
  start();
  connect(kGreaterPeer);
  (void)sent();
  const std::string peer(kGreaterPeer);
  // Unstorable: dropped quietly, nothing answered.
  receive(core::msg::SharedSettings{kRevisionLimit, peer, false, std::nullopt, core::DictationQuality::Accurate});
  // The revision is as unstorable as in the invalid claims of the other messages, but here the
  // update is just ignored, with no answer to the peer.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(shared_settings_sent().revision, 0U);
  // Equal revision from the greater id wins; a microphone of a third computer becomes none.
  receive(core::msg::SharedSettings{0, peer, false, core::SharedMicrophone{"7777777777777777", "USB"},
                                    core::DictationQuality::Accurate});
  // Both sides are at revision 0 and 9999... is the greater id, so the peer's disabled clipboard
  // replaces this computer's setting.
  const core::msg::SharedSettings merged = shared_settings_sent();
  EXPECT_FALSE(merged.clipboard_enabled);
  EXPECT_FALSE(merged.microphone);
  ASSERT_TRUE(runtime_->take_pending_events().settings_from_peer);
  EXPECT_FALSE(runtime_->engine().config().clipboard_enabled);
  // A lower revision is answered with this computer's settings.
  runtime_->apply_dictation_choice(true, core::DictationConfig{}, 7);
  (void)sent();
  // The choice just applied put this computer at revision 7, so the peer's 3 is behind. The single
  // answer must carry 7, which lets the peer catch up.
  receive(core::msg::SharedSettings{3, peer, false, std::nullopt, core::DictationQuality::Balanced});
  const auto answer = sent();
  ASSERT_EQ(answer.size(), 1U);
  EXPECT_EQ(answer[0].get_if<core::msg::SharedSettings>()->revision, 7U);
}

TEST_F(RuntimeTickTest, AnUnreadableSettingsFileIsLeftAloneAndTheChangeKept) {
  start();
  std::filesystem::create_directories(folder_);
  // Text that does not parse as TOML, so the runtime cannot load the file in order to change it.
  test::write_file(settings_path(), "this is = = not toml");
  connect(kGreaterPeer);
  core::log::ScopedCapture log;
  receive(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 4, std::string(kGreaterPeer)});
  EXPECT_EQ(test::read_file(settings_path()), "this is = = not toml");
  EXPECT_EQ(log.sink().count("could not persist the pair-wide screen arrangement"), 1U);
  // Failing to save does not undo the change: the engine uses the new arrangement, the interface
  // hears of it, and the next session announces it.
  EXPECT_EQ(runtime_->engine().config().layout, core::ScreenArrangement::WindowsLeft);
  EXPECT_TRUE(runtime_->take_pending_events().layout_synced);
  EXPECT_EQ(first_of<core::msg::LayoutState>(session_start_sent(kGreaterPeer)).layout,
            core::ScreenArrangement::WindowsLeft);

  // A readable file gets only the change, not the runtime's copy.
  core::Config on_disk = settings_.clone();
  // Differs from the name in the runtime's copy. If the runtime wrote its whole copy, the name
  // would fall back to "Desk PC" and the check below would catch it.
  on_disk.device_name = "Renamed by the interface";
  on_disk.network.port = 47921;  // a port of 0 does not load
  ASSERT_TRUE(on_disk.save(settings_path()));
  // Revision 5 follows the 4 taken above, so the claim is adopted and saved again, this time into
  // a file that loads.
  receive(core::msg::LayoutState{core::ScreenArrangement::MacLeft, 5, std::string(kGreaterPeer)});
  auto stored = core::Config::load(settings_path());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->device_name, "Renamed by the interface");
  EXPECT_EQ(stored->layout_revision, 5U);
}

TEST_F(RuntimeTickTest, AnInvalidKeyboardProfileNeverReachesTheSettings) {
  start();
  connect(kGreaterPeer);
  core::KeyboardProfile invalid = settings_.keyboard;
  invalid.slots[0].trigger = core::KeyCode::A;  // not a key a shortcut may use
  // Guards the premise: if the validation ever accepted this key, the checks below would prove
  // nothing.
  ASSERT_FALSE(invalid.validate());
  // A profile can come in two ways, saved on this computer or sent by the peer. Both are tried,
  // and neither may leave a pending event or a settings file.
  runtime_->keyboard_profile_saved(invalid);
  receive(core::msg::KeyboardProfileUpdate{invalid});
  EXPECT_FALSE(runtime_->take_pending_events().peer_keyboard_profile);
  EXPECT_FALSE(std::filesystem::exists(settings_path()));

  // The next change writes the missing file from the settings copy, with the shortcuts unchanged.
  receive(core::msg::LayoutState{core::ScreenArrangement::WindowsLeft, 1, std::string(kGreaterPeer)});
  core::Config expected = settings_.clone();
  expected.layout = core::ScreenArrangement::WindowsLeft;
  expected.layout_revision = 1;
  const std::filesystem::path expected_path = dir_ / "expected.toml";
  ASSERT_TRUE(expected.save(expected_path));
  // Comparing the whole text covers every setting at once, so a leaked shortcut would show. The
  // text is compared rather than loaded values because the port of 0 would not load.
  EXPECT_EQ(test::read_file(settings_path()), test::read_file(expected_path));
}

TEST_F(RuntimeTickTest, ControlChangesReachStandardErrorAfterTheEngineTick) {
  start();
  connect(kSmallerPeer);
  receive(core::msg::InputSourceState{std::string(kOwnId), 0, std::string(kSmallerPeer)});
  ASSERT_FALSE(stderr_lines_.empty());
  // The last line is checked, since earlier ticks may have written others. The writer receives the
  // line with its newline.
  EXPECT_EQ(stderr_lines_.back(), "[brindlepot] control: disconnected -> local\n");
}

TEST_F(RuntimeTickTest, CapturedInputStopsAtTheDeadlineAndTheRestWaits) {
  runtime_clock_ = &stepping_clock_;
  start();
  // Far more events than the budget allows: at one clock reading per event, 8 ms at 50 µs a
  // reading covers at most 160 of the 500.
  for (int i = 0; i < 500; ++i) mock_->mock_capture().move_mouse(0.0, 1.0);
  runtime_->tick(milliseconds(8));
  std::size_t left = 0;
  while (test::DesktopRuntimePeer::capture_events(*runtime_).try_recv()) ++left;
  // Something left over shows that the tick stopped at its deadline; fewer than 500 shows that it
  // did take input first. The exact number depends on how often the tick reads the clock, so it is
  // not fixed here.
  EXPECT_GT(left, 0U);
  EXPECT_LT(left, 500U);
}

TEST_F(RuntimeTickTest, InputOrALinkEventEndsTheFinalWaitEarly) {
  runtime_clock_ = &arrival_clock_;
  start();
  // The two sources a pass has to wake for. Each is run from inside the wait, so it comes in when
  // the pass has already decided to sleep.
  const std::vector<std::pair<std::string, std::function<void()>>> arrivals = {
      {"captured input", [this] { mock_->mock_capture().move_mouse(1.0, 0.0); }},
      {"link event", [this] { link().post_event(net::LinkEvent::Notice{}); }},
  };
  for (const auto& [what, arrive] : arrivals) {
    SCOPED_TRACE(what);
    // Nothing arrives: the pass sleeps its 4 ms.
    core::Instant before = arrival_clock_.now();
    ASSERT_TRUE(runtime_->tick(milliseconds(8)));
    // This clock moves only through waits, so the difference is exactly the time slept, with
    // nothing added for the work of the pass.
    EXPECT_EQ(arrival_clock_.now() - before, milliseconds(4));

    arrival_clock_.arrival = arrive;
    before = arrival_clock_.now();
    ASSERT_TRUE(runtime_->tick(milliseconds(8)));
    EXPECT_FALSE(arrival_clock_.arrival) << "the pass waited";
    EXPECT_EQ(arrival_clock_.now(), before) << "the arrival ended the wait before its 4 ms ran out";
  }
}

TEST_F(RuntimeTickTest, RealTimeMotionWaitsForNegotiationThenIsInjectedOrCountedStale) {
  start();
  connect(kSmallerPeer);
  core::log::ScopedCapture log;
  post_realtime(0);
  EXPECT_EQ(log.sink().count("ignored real-time motion before source negotiation"), 1U);

  receive(core::msg::InputSourceState{std::string(kOwnId), 0, std::string(kSmallerPeer)});
  ASSERT_EQ(runtime_->engine().control_state(), core::ControlState::Local);
  const auto telemetry = link().telemetry();
  // Motion carries the sequence of the handoff it belongs to. With the current one at 0, a motion
  // marked 1 is counted as stale, and one marked 0 is accepted and leaves the count at 1.
  const std::uint64_t generation = 0;  // no handoff has come in yet
  post_realtime(generation + 1);
  EXPECT_EQ(telemetry->snapshot(0).stale_events, 1U);
  post_realtime(generation);
  EXPECT_EQ(telemetry->snapshot(0).stale_events, 1U);
  // Still the one record from before the negotiation: neither of the later motions was turned away
  // for that reason.
  EXPECT_EQ(log.sink().count("ignored real-time motion before source negotiation"), 1U);
}

TEST_F(RuntimeTickTest, ACrossingBurstStartsOncePerInboundHandoff) {
  start();
  auto inbound = [](HandoffPhase phase, std::uint64_t sequence, std::optional<HandoffPoint> observed,
                    std::optional<bool> success = std::nullopt) {
    HandoffDiagnostic diagnostic;
    diagnostic.direction = HandoffDirection::Inbound;
    diagnostic.phase = phase;
    diagnostic.sequence = sequence;
    diagnostic.observed_position = observed;
    diagnostic.success = success;
    return EngineOutput(diagnostic);
  };
  // This record carries a position as well, so a position alone must not be enough to start a
  // burst.
  HandoffDiagnostic outbound;
  outbound.phase = HandoffPhase::LeaveSent;
  outbound.sequence = 9;
  outbound.observed_position = HandoffPoint{1, 1};
  // Records are pushed straight into the engine's output queue, and the next tick handles them as
  // if the engine had produced them.
  auto& outputs = runtime_->engine().outputs();
  // The order matters. Handoff 3 starts a burst at its completed warp, and its first motion is a
  // repeat. The outbound record starts none. Handoff 5 reports a failed warp, so it waits for the
  // first motion; the one without a position is only logged, and the next, at 12,22, starts the
  // burst. That makes two in all.
  outputs.push(inbound(HandoffPhase::EntryWarpCompleted, 3, HandoffPoint{10, 20}, true));
  outputs.push(inbound(HandoffPhase::FirstLocalMotion, 3, HandoffPoint{11, 21}));  // same handoff
  outputs.push(EngineOutput(outbound));
  outputs.push(inbound(HandoffPhase::EntryWarpCompleted, 5, HandoffPoint{10, 20}, false));
  outputs.push(inbound(HandoffPhase::FirstLocalMotion, 5, std::nullopt));
  outputs.push(inbound(HandoffPhase::FirstLocalMotion, 5, HandoffPoint{12, 22}));
  core::log::ScopedCapture log;
  runtime_->tick(milliseconds(8));
  EXPECT_EQ(log.sink().count("starting a crossing burst"), 2U);
  EXPECT_EQ(log.sink().count("entry warp reported failure; waiting for first local motion"), 1U);
  EXPECT_EQ(log.sink().count("inbound handoff carried no pointer; no crossing burst"), 1U);
  // A repeated record of the handoff of the last burst starts none.
  outputs.push(inbound(HandoffPhase::FirstLocalMotion, 5, HandoffPoint{13, 23}));
  runtime_->tick(milliseconds(8));
  EXPECT_EQ(log.sink().count("starting a crossing burst"), 2U);
}

TEST_F(RuntimeTickTest, AMotionStallIsLoggedOnceAndSoIsItsEnd) {
  start();
  negotiate_local();
  const auto telemetry = link().telemetry();
  // Arrivals are stamped in system time because the link runs on the system clock, while the fake
  // clock only paces how often the runtime checks.
  const auto wall_now = [] { return core::unix_time_us(core::system_clock()); };
  // Stamped 1,000,000 µs in the past, so the last arrival is already a second old when the first
  // check runs.
  telemetry->record_motion_arrival(1, 2, wall_now() - 1'000'000);
  // The peer stays alive, or its silence would pause sharing and end the receiving side.
  const auto check_a_second_later = [this] {
    // One second is short of the two seconds of silence that would pause sharing, and the status
    // received next renews the sign of life. The tick inside receive() also runs the stall check.
    clock_.advance(seconds(1));
    receive(core::msg::Status{.level = core::StatusLevel::Info, .code = "input_runtime_alive_v1", .message = {}});
  };
  core::log::ScopedCapture log;
  check_a_second_later();
  check_a_second_later();
  EXPECT_EQ(log.sink().count("pointer motion stalled"), 1U);
  // Looks up the stage in the first log record with this message. A missing field or one of
  // another type gives nothing, so the comparison fails cleanly instead of throwing.
  const auto stage_logged = [&log](std::string_view message) -> std::optional<std::string> {
    for (const auto& event : log.sink().events()) {
      if (event.message != message) continue;
      const auto* stage = event.field("stage");
      if (stage != nullptr && std::holds_alternative<std::string>(*stage)) return std::get<std::string>(*stage);
    }
    return std::nullopt;
  };
  EXPECT_EQ(stage_logged("pointer motion stalled"), "no_arrivals");

  // A fresh arrival ends the stall. The record of the end names the stage that had stalled, so the
  // two log lines can be matched.
  telemetry->record_motion_arrival(1, 2, wall_now());
  check_a_second_later();
  EXPECT_EQ(log.sink().count("pointer motion resumed"), 1U);
  EXPECT_EQ(stage_logged("pointer motion resumed"), "no_arrivals");
  // The stall is over: the next check reports no end again.
  telemetry->record_motion_arrival(1, 2, wall_now());
  check_a_second_later();
  EXPECT_EQ(log.sink().count("pointer motion resumed"), 1U);
  EXPECT_EQ(log.sink().count("pointer motion stalled"), 1U);
}

// Listing the microphones starts the audio library again, which takes a third of a second on a
// computer without a sound card, every 10 s while nobody dictates. The runtime forwards no pointer
// motion and no keys while a pass waits, so no pass waits for it: the dictation service's own
// worker lists, and a later pass takes the list.
TEST_F(RuntimeTickTest, NoRuntimePassWaitsForTheAudioSystem) {
  auto audio = std::make_shared<test::FakeAudioBackend>();
  audio->devices.push_back({"Desk Mic", platform::AudioInputConfig{1, 16000, platform::SampleFormat::F32}});
  // Listing costs 300 ms of fake time. A pass that did the listing itself would show this in its
  // measured time and exceed the budget.
  audio->while_listing = [this] { clock_.advance(milliseconds(300)); };
  // Runs its queued work only when the test calls run(), so the test decides when a listing
  // finishes and can hold it back across many passes.
  test::SteppedMicrophoneWorker worker(audio);
  test::ScriptedRecognizer recognizer;
  DictationSnapshotSlot* slot = nullptr;
  make_dictation_ = [&](DictationServiceStart start) -> std::unique_ptr<DictationService> {
    // The service start is moved into the service below, so the slot pointer is saved first;
    // through it the test reads what the service publishes.
    slot = start.snapshot_slot;
    const ModelFileFacts facts{1, std::string(64, '0')};
    auto downloader = ModelDownloader::create(
        ModelDownloadSetup{.config_folder = start.config_folder, .repository = {"https://127.0.0.1/", facts, facts}, .http = {}},
        [](std::string, std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
          // Starting a thread is made to fail, so the downloader never runs anything in the
          // background during this test.
          return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    return std::make_unique<SpeechDictationService>(
        std::move(start), SpeechDictationParts{.microphones = worker.take_handle(),
                                               .downloader = std::move(downloader),
                                               .recognizer = recognizer.take_handle(),
                                               .draw_hud = [](std::string_view, std::string_view, platform::HudTone,
                                                              std::string_view, float) { return platform::OverlayFrame{}; }});
  };
  // Runs one tick and returns how far it moved the fake clock: its own sleep plus anything it
  // waited for. The worker's 300 ms do not count, because worker.run() is called outside of it.
  const auto pass = [this] {
    const core::Instant before = clock_.now();
    runtime_->tick(kRuntimeTickBudget);
    return clock_.now() - before;
  };

  start();
  // The factory is called within start(), so the slot is set by now; it must not be null, since it
  // is read below.
  ASSERT_NE(slot, nullptr);
  EXPECT_LE(pass(), kRuntimeTickBudget);
  EXPECT_TRUE(slot->read().microphones.empty()) << "the first listing is still under way";
  // The worker lists on its own time; the next pass takes the list.
  ASSERT_EQ(worker.run(), 1U);
  EXPECT_LE(pass(), kRuntimeTickBudget);
  EXPECT_EQ(slot->read().microphones, std::vector<std::string>{"Desk Mic"});

  // Every 10 s a new listing is asked for, never waited for, and asked only once while it runs.
  audio->devices.push_back({"Headset", platform::AudioInputConfig{1, 16000, platform::SampleFormat::F32}});
  // Three periods of 10 s with ten passes each, while the worker stands still. A request per
  // period would leave three waiting; one is expected, because the first has not been served yet.
  for (int i = 0; i < 3; ++i) {
    clock_.advance(seconds(10));
    for (int j = 0; j < 10; ++j) EXPECT_LE(pass(), kRuntimeTickBudget);
  }
  EXPECT_EQ(worker.waiting(), 1U);
  // One run serves the single request, and the pass after it publishes the list with the device
  // added since the first listing.
  ASSERT_EQ(worker.run(), 1U);
  EXPECT_LE(pass(), kRuntimeTickBudget);
  EXPECT_EQ(slot->read().microphones, (std::vector<std::string>{"Desk Mic", "Headset"}));
}

// Checks which stage gets the blame. The controlling side is judged by capture and send, the
// receiving side by arrival and injection.
TEST(MotionStallStage, JudgesTheStagesOfTheSideThisComputerPlays) {
  struct Case {
    std::string name;
    core::ControlState state;
    core::MotionAges ages;
    bool callbacks_grew;
    std::optional<MotionStallStage> expected;
  };
  // Ages in field order: capture, send, arrival, injection.
  const std::optional<double> old = kMotionStallThresholdMs;
  // One millisecond under the threshold counts as fresh, while the threshold itself counts as old,
  // so the two values fix the limit as inclusive.
  const std::optional<double> fresh = kMotionStallThresholdMs - 1.0;
  // No age means the stage has not been seen at all, which is not taken for a stall.
  const std::optional<double> none;
  // A side in transition is judged like the side it is moving to. With old capture, growing
  // callbacks mean the input arrives but is discarded; without growth the callbacks have stopped.
  // When arrival and injection are both old, the earlier stage is named, as nothing can be
  // injected that did not arrive. Ages belonging to the other side are ignored, and a disconnected
  // computer reports nothing.
  const std::vector<Case> cases = {
      {"remote_capture_silent",
       core::ControlState::Remote,
       {old, none, none, none},
       false,
       MotionStallStage::CaptureCallbacksStopped},
      {"remote_capture_discarded",
       core::ControlState::TransitioningToRemote,
       {old, none, none, none},
       true,
       MotionStallStage::CaptureDiscarded},
      {"remote_send_stalled",
       core::ControlState::Remote,
       {fresh, old, none, none},
       false,
       MotionStallStage::SendStalled},
      {"remote_ignores_arrivals", core::ControlState::Remote, {none, none, old, none}, false, std::nullopt},
      {"local_no_arrivals", core::ControlState::Local, {none, none, old, old}, false, MotionStallStage::NoArrivals},
      {"local_injection_stalled",
       core::ControlState::TransitioningToLocal,
       {none, none, fresh, old},
       false,
       MotionStallStage::InjectionStalled},
      {"local_ignores_capture", core::ControlState::Local, {old, none, none, none}, false, std::nullopt},
      {"absent_ages_never_stall", core::ControlState::Local, {none, none, none, none}, false, std::nullopt},
      {"disconnected", core::ControlState::Disconnected, {old, old, old, old}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(motion_stall_stage(c.state, c.ages, c.callbacks_grew), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace brindlepot::app
