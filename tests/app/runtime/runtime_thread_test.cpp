/*
 * Checks how runtime errors turn into one short message, how a RuntimeLoop starts, ticks and ends,
 * and when a pairing prompt counts as refused. The loop tests call pass() by hand: commands go in
 * through one channel, and events come out of another, where kinds() drains them into a list of
 * variant indices. A mock platform and a session body that returns at once stand in for real
 * devices and peers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime/runtime_error_message.h"
#include "app/runtime/runtime_thread.h"
#include "net/net_error.h"
#include "net/sockets/tcp_listener.h"
#include "platform/mock/mock_adapter.h"
#include "support/fake_clock.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

TEST(RuntimeErrorMessage, MapsTextsInOrder) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The first text mentions both a protocol version and "in use", and the protocol sentence has to
  // win, so the order of the checks matters. Text that matches no known case is cut at its first
  // line break, with the carriage return removed too: "first line\r\nsecond" gives "first line",
  // and "\nsecond" gives an empty string.
  const std::vector<Case> cases = {
      {"peer speaks protocol version 3; in use", std::string(kProtocolVersionSentence)},
      {"Velnor is missing a required permission:\n\nx", std::string(kPermissionsSentence)},
      {"bind: address already in use", std::string(kPortInUseSentence)},
      {"first line\r\nsecond", "first line"},
      {"\nsecond", ""},
      {"", ""},
      {"whole", "whole"},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime_error_message(c.text), c.expected) << c.text;
}

TEST(RuntimeErrorMessage, FindsAPortInUseDownTheCauseChain) {
  // The text says nothing about a port; only the error code beneath it does, so the lookup has to
  // go past the outer message.
  const AppError wrapped("could not start the peer link", std::make_error_code(std::errc::address_in_use));
  EXPECT_EQ(runtime_error_message(wrapped), kPortInUseSentence);
  // Same text with another cause: the outer message comes back unchanged, without the cause's own
  // wording.
  const AppError plain("could not start the peer link", std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(runtime_error_message(plain), "could not start the peer link");
}

class RuntimeThreadTest : public ::testing::Test {
 protected:
  RuntimeThreadTest() {
    settings_ = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    settings_.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
    // Port 0 lets the system pick a free port, so test runs don't collide over a fixed one.
    settings_.network.port = 0;
  }

  RuntimeParts parts() {
    RuntimeParts parts;
    // Only a pointer is handed over, so the fixture has to outlive the loop; it does, as the tests
    // keep the loop in a local variable.
    parts.clock = &clock_;
    parts.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
    };
    // The config arrives by value and is altered before the real link starts: sessions succeed
    // immediately without any exchange, and the link runs on the system clock while the loop uses
    // clock_.
    parts.start_link = [](net::LinkConfig config) {
      config.run_session = [](net::SessionAttempt&) -> std::expected<void, net::NetError> { return {}; };
      config.clock = &core::system_clock();
      return net::PeerLink::start(std::move(config));
    };
    return parts;
  }

  // Holds the test's ends of both channels together with the loop, because dropping commands would
  // end the loop. loop is empty when startup failed, and events can still be read then.
  struct Started {
    core::Sender<RuntimeCommand> commands;
    core::Receiver<RuntimeEvent> events;
    std::optional<RuntimeLoop> loop;
  };

  // Settings are cloned, so one test can begin several times. folder may carry an error instead of
  // a path, which lets a test simulate a failed lookup.
  Started begin(std::expected<std::filesystem::path, AppError> folder, std::optional<std::string> pause = {}) {
    auto [command_sender, command_receiver] = core::make_channel<RuntimeCommand>();
    auto [event_sender, event_receiver] = core::make_channel<RuntimeEvent>();
    auto loop = RuntimeLoop::begin(RuntimeStartPackage{.settings = settings_.clone(),
                                                       .commands = std::move(command_receiver),
                                                       .events = std::move(event_sender),
                                                       .pending_route = std::nullopt,
                                                       .pause_reason = std::move(pause),
                                                       .config_folder = std::move(folder)},
                                   parts());
    return Started{std::move(command_sender), std::move(event_receiver), std::move(loop)};
  }

  // Empties the channel without waiting, so each call reports only what arrived since the previous
  // one.
  static std::vector<std::size_t> kinds(core::Receiver<RuntimeEvent>& events) {
    std::vector<std::size_t> out;
    while (auto event = events.try_recv()) out.push_back(event->value.index());
    return out;
  }

  test::FakeClock clock_;
  test::TempDir dir_;
  core::Config settings_;
};

// Positions of the alternatives in the RuntimeEvent variant, as returned by index(); reordering
// those alternatives means updating these numbers.
constexpr std::size_t kRunning = 1, kSnapshot = 3, kFailed = 10, kStopped = 11;

TEST_F(RuntimeThreadTest, AFolderThatCannotBeMadeOrFoundGivesOneFailed) {
  // A regular file sits where a parent directory is needed, so creating "file/config" below it
  // must fail.
  test::write_file(dir_ / "file", "x");
  auto blocked = begin(dir_ / "file" / "config");
  EXPECT_FALSE(blocked.loop);
  auto event = blocked.events.try_recv();
  ASSERT_TRUE(event);
  ASSERT_NE(event->get_if<RuntimeEvent::Failed>(), nullptr);
  EXPECT_TRUE(event->get_if<RuntimeEvent::Failed>()->message.starts_with("could not create "));
  // Nothing follows the failure, not even a stopped event.
  EXPECT_TRUE(kinds(blocked.events).empty());

  auto unknown = begin(std::unexpected(AppError("could not determine a per-user configuration directory")));
  EXPECT_FALSE(unknown.loop);
  EXPECT_EQ(kinds(unknown.events), std::vector<std::size_t>{kFailed});
}

TEST_F(RuntimeThreadTest, RunningThenSnapshotsEvery150msThenStoppedAfterShutdown) {
  auto started = begin(dir_ / "config", "kept pause");
  ASSERT_TRUE(started.loop);
  // The pause reason passed at startup is already in the engine before the first pass.
  EXPECT_EQ(started.loop->runtime().engine().safety_pause_reason(), "kept pause");
  ASSERT_TRUE(started.loop->pass());
  EXPECT_EQ(kinds(started.events), (std::vector<std::size_t>{kRunning, kSnapshot}));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(started.loop->pass());  // 30 × 4 ms: no snapshot due
  EXPECT_TRUE(kinds(started.events).empty());
  // Ten more passes make 40 × 4 = 160 ms, beyond 150 but short of 300, so exactly one further
  // snapshot is due.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(started.loop->pass());
  EXPECT_EQ(kinds(started.events), std::vector<std::size_t>{kSnapshot});

  ASSERT_TRUE(started.commands.send(RuntimeCommand::Shutdown{}));
  EXPECT_FALSE(started.loop->pass());
  started.loop->finish();
  // The last pass and finish() together yield one stopped event and no extra snapshot.
  EXPECT_EQ(kinds(started.events), std::vector<std::size_t>{kStopped});
}

TEST_F(RuntimeThreadTest, AClosedCommandChannelEndsTheLoop) {
  auto started = begin(dir_ / "config");
  ASSERT_TRUE(started.loop);
  { auto gone = std::move(started.commands); }
  // No Shutdown was sent; losing the sender alone makes the very first pass return false.
  EXPECT_FALSE(started.loop->pass());
}

TEST(PairingConfirmation, QueuedPromptIsRefusedWhenTheHandleIsDropped) {
  auto [sender, receiver] = core::make_channel<RuntimeEvent>();
  // Nobody answers within the 1 ms, and silence counts as a refusal. The prompt itself stays
  // queued and is read below.
  EXPECT_FALSE(confirm_pairing_with_user(sender, "123456", "Mac", "1111111111111111", std::chrono::milliseconds(1)));
  auto prompt = receiver.try_recv();
  ASSERT_TRUE(prompt);
  ASSERT_NE(prompt->get_if<PairingPrompt>(), nullptr);
  { auto gone = std::move(receiver); }
  // With the receiver gone no answer can ever arrive, and the result is again a refusal, this time
  // under the default timeout.
  EXPECT_FALSE(confirm_pairing_with_user(sender, "123456", "Mac", "1111111111111111"));
}

}  // namespace
}  // namespace brindlepot::app
