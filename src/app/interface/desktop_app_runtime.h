#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "app/paths/config_folder.h"
#include "app/engine/test_drive_progress.h"
#include "app/runtime/pending_route.h"
#include "app/runtime/runtime_messages.h"
#include "app/runtime/runtime_parts.h"
#include "app/runtime/runtime_thread.h"
#include "core/base/clock.h"
#include "core/settings/config.h"
#include "core/base/control_state.h"
#include "net/link/link_status.h"

namespace brindlepot::app {

inline constexpr std::string_view kAcceptAgreementNotice = "Accept the Velnor EULA before starting the service.";

// The interface's view of the runtime.
enum class RuntimeStatus : std::uint8_t { Stopped, Starting, Running, Error };

// The part of the interface's state that starting and stopping the runtime touches.
struct DesktopApp {
  std::optional<RuntimeHandle> runtime;
  RuntimeStatus runtime_status = RuntimeStatus::Stopped;
  std::optional<std::string> notice;
  bool agreement_accepted = false;
  std::optional<core::Config> settings;
  // The computer the user picked to connect to.
  std::optional<PendingRoute> pending_connection;
  std::optional<std::string> pause_reason;
  std::optional<PairingPrompt> pending_prompt;
  // Tells a fresh connection attempt from a stale one.
  std::optional<core::Instant> runtime_started_at;
  net::LinkStatus last_link_status;
  core::ControlState control_state = core::ControlState::Disconnected;
  TestDriveProgress test_drive;
  std::optional<core::Instant> local_activity_at;
  std::optional<core::Instant> peer_activity_at;

  // Where the runtime keeps its files; looked up at every start.
  std::function<std::expected<std::filesystem::path, AppError>()> config_folder = [] { return config_dir(); };
  std::function<RuntimeParts()> runtime_parts = [] { return RuntimeParts{}; };
  const core::Clock* clock = &core::system_clock();

  // Stops any runtime first (keeping a safety pause across the restart), then starts one when
  // the agreement is accepted and settings are loaded. A folder that cannot be determined reaches
  // the interface as the runtime's one Failed event.
  void start_runtime();
  // Refuses a waiting pairing prompt, drops the handle (which waits for the stop sequence) and
  // resets the interface's copies. Safe when nothing runs.
  void stop_runtime();
};

}  // namespace brindlepot::app
