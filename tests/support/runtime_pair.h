#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paths/config_folder.h"
#include "app/runtime/desktop_runtime.h"
#include "app/runtime/runtime_thread.h"
#include "core/base/control_state.h"
#include "platform/mock/mock_adapter.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::test {

// One computer of a loopback pair: its own configuration folder and settings file, mock platform
// and complete runtime (real link with Noise and QUIC, system clock). The caller ticks the runtime.
// Both computers read the pair-wide arrangement "Windows left", so each one's shared edge is its
// right edge.
struct RuntimePairSide {
  RuntimePairSide(std::string name, core::Role role, platform::PixelPoint cursor) : start_cursor(cursor) {
    settings = core::Config::create(std::move(name), role, core::ScreenArrangement::WindowsLeft);
    settings.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
    settings.network.port = 0;
    settings.network.enable_discovery = false;
  }

  RuntimePairSide(const RuntimePairSide&) = delete;
  RuntimePairSide& operator=(const RuntimePairSide&) = delete;
  ~RuntimePairSide() { stop(); }

  // Starts the runtime and writes the settings file with the port its listener took; the error
  // text when something fails.
  std::optional<std::string> start() {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "could not create " + folder.string();
    auto [event_sender, event_receiver] = core::make_channel<app::RuntimeEvent>();
    prompts.emplace(std::move(event_receiver));
    auto identity = net::generate_identity(settings.device_name);
    if (!identity) return identity.error().message();
    app::RuntimeStart record;
    record.settings = settings.clone();
    record.identity = std::move(*identity);
    record.pairing_confirmer = [events = std::move(event_sender)](std::string_view code, std::string_view name,
                                                                   std::string_view device_id) {
      return app::confirm_pairing_with_user(events, code, name, device_id, std::chrono::seconds(10));
    };
    record.config_folder = folder;
    record.crossing_effect = false;
    app::RuntimeParts parts;
    if (make_dictation) parts.make_dictation = make_dictation;
    if (start_link) parts.start_link = start_link;
    parts.dictation_snapshot = &dictation_snapshot;
    parts.make_platform = [this](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      platform::MockPlatformOptions options;
      options.cursor = start_cursor;
      auto made = std::make_unique<platform::MockAdapter>(options);
      mock = made.get();
      return made;
    };
    auto made = app::DesktopRuntime::start(std::move(record), std::move(parts));
    if (!made) return made.error().full_message();
    runtime.emplace(std::move(*made));
    runtime->set_diagnostic_writer([this](std::string_view line) { diagnostics.emplace_back(line); });

    // The settings file as the interface would have saved it.
    const auto bound = runtime->link().listen_address();
    if (!bound) return "the link has no listener";
    core::Config stored = settings.clone();
    stored.network.port = bound->port();
    auto text = stored.to_toml_string();
    if (!text) return text.error().message();
    write_file(folder / app::kConfigFileName, *text);
    return std::nullopt;
  }

  // The runtime's stop sequence; a link waiting for a pairing answer is refused rather than
  // left to wait out its timeout.
  void stop() {
    prompts.reset();
    if (!runtime) return;
    runtime->stop_flag()->store(true);
    runtime->engine().shutdown();
    runtime->stop_capture();
    runtime->link().stop();
    runtime.reset();
  }

  std::uint16_t port() { return runtime->link().listen_address()->port(); }

  // Answers yes to every pairing prompt raised so far.
  void answer_prompts() {
    if (!prompts) return;
    while (auto event = prompts->try_recv()) {
      if (auto* prompt = event->get_if<app::PairingPrompt>()) {
        ++prompts_answered;
        (void)prompt->reply.try_send(true);
      }
    }
  }

  core::ControlState control() { return runtime->engine().control_state(); }

  TempDir dir;
  std::filesystem::path folder = dir / "config";
  core::Config settings;
  // The dictation service each start builds (the idle one when empty; the real one brings the
  // microphone backend it records from) and the slot it publishes to.
  app::DictationServiceFactory make_dictation;
  // The link each start uses; none: the program's, motion over QUIC when both sides manage it.
  app::LinkStarter start_link;
  app::DictationSnapshotSlot dictation_snapshot;
  platform::PixelPoint start_cursor;
  platform::MockAdapter* mock = nullptr;
  std::optional<core::Receiver<app::RuntimeEvent>> prompts;
  std::optional<app::DesktopRuntime> runtime;
  std::vector<std::string> diagnostics;
  int prompts_answered = 0;
};

// A, the controller, dials B, the receiver, at the port B's listener took.
struct RuntimePair {
  // The error text when either side fails to start.
  std::optional<std::string> start() {
    if (auto failed = b.start()) return "B: " + *failed;
    a.settings.network.peer_addr = "127.0.0.1:" + std::to_string(b.port());
    if (auto failed = a.start()) return "A: " + *failed;
    return std::nullopt;
  }

  // Ticks both runtimes on this thread, answering pairing prompts, until `done` holds or `limit`
  // has passed.
  template <class Done>
  bool run_until(Done done, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      a.answer_prompts();
      b.answer_prompts();
      a.runtime->tick(std::chrono::milliseconds(1));
      b.runtime->tick(std::chrono::milliseconds(1));
      if (done()) return true;
    }
    return done();
  }

  // One movement of A's own mouse, then a pass of both runtimes so that it is handled.
  void a_moves(double dx, double dy) {
    a.mock->mock_capture().move_mouse(dx, dy);
    a.runtime->tick(std::chrono::milliseconds(1));
    b.runtime->tick(std::chrono::milliseconds(1));
  }

  // Declared so that B, which A dials, goes last.
  RuntimePairSide b{"Lab PC", core::Role::Receiver, {960, 540}};
  RuntimePairSide a{"Desk PC", core::Role::Controller, {1900, 500}};
};

}  // namespace brindlepot::test
