#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/interface/state/desktop_app.h"
#include "net/sockets/tcp_listener.h"
#include "platform/mock/mock_adapter.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// Runtimes on the mock platform whose link runs `run_session` for every connection it gets.
RuntimeParts mock_parts(net::SessionRunner run_session) {
  RuntimeParts parts;
  parts.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
  };
  parts.start_link = [run_session = std::move(run_session)](net::LinkConfig config) {
    config.run_session = run_session;
    return net::PeerLink::start(std::move(config));
  };
  return parts;
}

core::Config loopback_settings() {
  core::Config settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  settings.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
  settings.network.port = 0;
  settings.network.enable_discovery = false;
  return settings;
}

std::expected<std::filesystem::path, AppError> no_folder() {
  return std::unexpected(AppError("could not determine a per-user configuration directory"));
}

// Agreement accepted and settings loaded, on the mock platform, with a configuration folder that
// cannot be determined: the runtime thread starts and fails at once.
void ready_to_start_without_a_folder(DesktopApp& app) {
  app.agreement_accepted = true;
  app.settings = loopback_settings();
  app.config_folder = no_folder;
  app.runtime_parts = [] { return mock_parts({}); };
}

TEST(DesktopAppRuntime, StartsNothingWithoutTheAgreementOrSettings) {
  DesktopApp refused;
  refused.settings = loopback_settings();
  refused.start_runtime();
  EXPECT_FALSE(refused.runtime);
  EXPECT_EQ(refused.runtime_status, RuntimeStatus::Stopped);
  EXPECT_EQ(refused.notice, std::string(kAcceptAgreementNotice));

  DesktopApp unset;
  unset.agreement_accepted = true;
  unset.start_runtime();
  EXPECT_FALSE(unset.runtime);
  EXPECT_EQ(unset.runtime_status, RuntimeStatus::Stopped);
  EXPECT_FALSE(unset.notice);
}

TEST(DesktopAppRuntime, AFolderThatCannotBeFoundArrivesAsOneFailed) {
  DesktopApp app;
  ready_to_start_without_a_folder(app);
  app.notice = "old notice";
  app.start_runtime();
  ASSERT_TRUE(app.runtime);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  EXPECT_FALSE(app.notice);
  EXPECT_TRUE(app.runtime_started_at);

  auto first = app.runtime->events().recv_for(10s);
  ASSERT_TRUE(first);
  const auto* failed = first->get_if<RuntimeEvent::Failed>();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->message, "could not determine a per-user configuration directory");
  // The thread ends with its one event: the channel closes without another.
  EXPECT_FALSE(app.runtime->events().recv_for(10s));
}

TEST(DesktopAppRuntime, ARestartKeepsTheSafetyPauseAndRefusesTheWaitingPrompt) {
  DesktopApp app;
  ready_to_start_without_a_folder(app);
  app.pause_reason = "Sharing paused from the Windows tray.";
  auto [reply, answer] = core::make_channel<bool>();
  app.pairing_prompt = PairingPrompt{.reply = std::move(reply), .code = "123456", .peer_name = "Mac", .device_id = "x"};

  app.start_runtime();
  EXPECT_EQ(app.pause_reason, "Sharing paused from the Windows tray.");
  EXPECT_FALSE(app.pairing_prompt);
  EXPECT_EQ(answer.try_recv(), false);

  app.stop_runtime();
  EXPECT_FALSE(app.runtime);
  EXPECT_FALSE(app.pause_reason);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Stopped);
  EXPECT_EQ(app.pointer_state, core::ControlState::Disconnected);
}

// The link asks the user to confirm a pairing code while nobody reads the interface's events:
// dropping the handle must answer that prompt, or the stop would wait out the answer time.
TEST(DesktopAppRuntime, DroppingTheHandleRefusesAPendingPairingPrompt) {
  auto peer = net::TcpListener::bind(net::SocketAddress(core::IpAddress::v4(127, 0, 0, 1), 0));
  ASSERT_TRUE(peer);
  core::Config settings = loopback_settings();
  settings.network.peer_addr = "127.0.0.1:" + std::to_string(peer->local_address()->port());

  std::promise<void> asking;
  auto asked = asking.get_future();
  std::atomic<int> answers_yes{0};
  std::atomic<bool> once{false};
  auto run_session = [&](net::SessionAttempt& attempt) -> std::expected<void, net::NetError> {
    if (!once.exchange(true)) {
      asking.set_value();
      answers_yes += attempt.config.pairing_confirmer("123456", "Mac", "1111111111111111") ? 1 : 0;
    }
    return {};
  };

  test::TempDir dir;
  {
    auto handle =
        RuntimeHandle::start(std::move(settings), std::nullopt, std::nullopt, dir / "config", mock_parts(run_session));
    ASSERT_TRUE(handle);
    ASSERT_EQ(asked.wait_for(20s), std::future_status::ready);
  }
  EXPECT_EQ(answers_yes.load(), 0);
}

}  // namespace
}  // namespace brindlepot::app
