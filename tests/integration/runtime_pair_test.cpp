// Two complete runtimes in one process on 127.0.0.1: real links with Noise and QUIC, each on its
// own mock computer and configuration folder. They pair, agree on who starts with the pointer,
// hand it over and back, and carry a clipboard text across.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paths/config_folder.h"
#include "app/runtime/desktop_runtime.h"
#include "app/runtime/runtime_thread.h"
#include "core/control_state.h"
#include "platform/mock/mock_adapter.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::ControlState;

// Every wait is bounded; a healthy pair needs a fraction of this.
constexpr auto kPhaseDeadline = 10s;

// One computer: its folder, settings, mock platform and runtime, ticked by the test's thread.
struct Side {
  Side(std::string name, core::Role role, platform::PixelPoint cursor) {
    settings = core::Config::create(name, role, core::ScreenArrangement::WindowsLeft);
    settings.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
    settings.network.port = 0;
    settings.network.enable_discovery = false;
    start_cursor = cursor;
  }

  void start() {
    std::filesystem::create_directories(folder);
    auto [event_sender, event_receiver] = core::make_channel<RuntimeEvent>();
    prompts.emplace(std::move(event_receiver));
    RuntimeStart record;
    record.settings = settings.clone();
    record.identity = net::generate_identity(settings.device_name).value();
    record.pairing_confirmer = [events = std::move(event_sender)](std::string_view code, std::string_view name,
                                                                   std::string_view device_id) {
      return confirm_pairing_with_user(events, code, name, device_id, 10s);
    };
    record.config_folder = folder;
    record.crossing_effect = false;
    RuntimeParts parts;
    parts.make_platform = [this](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      platform::MockPlatformOptions options;
      options.cursor = start_cursor;
      auto made = std::make_unique<platform::MockAdapter>(options);
      mock = made.get();
      return made;
    };
    auto made = DesktopRuntime::start(std::move(record), std::move(parts));
    ASSERT_TRUE(made) << made.error().full_message();
    runtime.emplace(std::move(*made));
    runtime->set_diagnostic_writer([this](std::string_view line) { diagnostics.emplace_back(line); });

    // The settings file as the interface would have saved it, with the port the link took.
    const auto bound = runtime->link().listen_address();
    ASSERT_TRUE(bound);
    core::Config stored = settings.clone();
    stored.network.port = bound->port();
    auto text = stored.to_toml_string();
    ASSERT_TRUE(text) << text.error().message();
    test::write_file(folder / kConfigFileName, *text);
  }

  std::uint16_t port() { return runtime->link().listen_address()->port(); }

  // Answers yes to every pairing prompt the link has raised.
  void answer_prompts() {
    while (auto event = prompts->try_recv()) {
      if (auto* prompt = event->get_if<PairingPrompt>()) {
        ++prompts_answered;
        (void)prompt->reply.try_send(true);
      }
    }
  }

  ControlState control() { return runtime->engine().control_state(); }

  test::TempDir dir;
  std::filesystem::path folder = dir / "config";
  core::Config settings;
  platform::PixelPoint start_cursor;
  platform::MockAdapter* mock = nullptr;
  std::optional<core::Receiver<RuntimeEvent>> prompts;
  std::optional<DesktopRuntime> runtime;
  std::vector<std::string> diagnostics;
  int prompts_answered = 0;
};

class RuntimePair : public ::testing::Test {
 protected:
  void SetUp() override {
    // B accepts; A dials B at the port B's listener took.
    b.start();
    if (HasFatalFailure()) return;
    a.settings.network.peer_addr = "127.0.0.1:" + std::to_string(b.port());
    a.start();
  }

  void TearDown() override {
    for (Side* side : {&a, &b}) {
      // A link waiting for a pairing answer gets a refusal instead of waiting out its timeout.
      side->prompts.reset();
      if (!side->runtime) continue;
      side->runtime->stop_flag()->store(true);
      side->runtime->engine().shutdown();
      side->runtime->stop_capture();
      side->runtime->link().stop();
    }
  }

  // Ticks both runtimes until `done` holds or the deadline passes.
  template <class Done>
  bool run_until(Done done, std::chrono::steady_clock::duration limit = kPhaseDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      a.answer_prompts();
      b.answer_prompts();
      a.runtime->tick(1ms);
      b.runtime->tick(1ms);
      if (done()) return true;
    }
    return done();
  }

  // One movement of A's own mouse, then a pass of both runtimes so that it is handled.
  void a_moves(double dx, double dy) {
    a.mock->mock_capture().move_mouse(dx, dy);
    a.runtime->tick(1ms);
    b.runtime->tick(1ms);
  }

  Side a{"Desk PC", core::Role::Controller, {1900, 500}};
  Side b{"Lab PC", core::Role::Receiver, {960, 540}};
};

TEST_F(RuntimePair, PairsHandsThePointerOverAndBackAndCarriesTheClipboard) {
  ASSERT_TRUE(a.runtime && b.runtime);

  // Pairing on both sides, then the negotiation: the controller starts with the pointer.
  ASSERT_TRUE(run_until([&] {
    return a.runtime->source_negotiated() && b.runtime->source_negotiated() && a.control() != ControlState::Disconnected &&
           b.control() != ControlState::Disconnected;
  })) << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());
  EXPECT_GE(a.prompts_answered + b.prompts_answered, 1);
  EXPECT_EQ(a.control(), ControlState::Local);
  EXPECT_EQ(b.control(), ControlState::Remote);
  EXPECT_EQ(a.runtime->session_peer_id(), b.runtime->own_device_id());
  EXPECT_EQ(b.runtime->session_peer_id(), a.runtime->own_device_id());
  EXPECT_EQ(a.runtime->settings().role, core::Role::Controller);
  EXPECT_EQ(b.runtime->settings().role, core::Role::Receiver);
  // Each side keeps the other in its own folder's trust store.
  EXPECT_NE(test::read_file(a.folder / kTrustedPeersFileName).find(b.runtime->own_device_id()), std::string::npos);
  EXPECT_NE(test::read_file(b.folder / kTrustedPeersFileName).find(a.runtime->own_device_id()), std::string::npos);

  // A's pointer runs out through its right edge and enters B at B's left edge.
  a_moves(30.0, 0.0);
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Remote && b.control() == ControlState::Local; }))
      << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());
  EXPECT_EQ(b.mock->cursor(), (platform::PixelPoint{1, 500}));

  // A's mouse now moves B's pointer, over the real-time path when it is up.
  a_moves(10.0, 0.0);
  ASSERT_TRUE(run_until([&] { return b.mock->cursor().x == 11; })) << "B's cursor at " << b.mock->cursor().x;
  EXPECT_EQ(b.mock->cursor().y, 500);
  EXPECT_TRUE(a.runtime->link().status().realtime_active) << "motion goes over QUIC";
  EXPECT_TRUE(b.runtime->link().status().realtime_active);

  // Both computers read the one pair-wide arrangement as the Windows side does, so B's return
  // edge is its right edge too: pushed out there, the pointer comes back to A.
  for (int i = 0; i < 40 && b.control() == ControlState::Local; ++i) a_moves(50.0, 0.0);
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Local && b.control() == ControlState::Remote; }))
      << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());

  // A clipboard text copied on A is on B's clipboard shortly after.
  const std::string copied = "copied on the desk PC \xE2\x9C\x93";
  a.mock->mock_clipboard().set_text(copied);
  ASSERT_TRUE(run_until([&] { return b.mock->mock_clipboard().text() == copied; }));
  EXPECT_EQ(a.mock->mock_clipboard().text(), copied);
}

}  // namespace
}  // namespace brindlepot::app
