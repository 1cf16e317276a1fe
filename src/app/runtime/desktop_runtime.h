#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_error.h"
#include "app/dictation/dictation_service.h"
#include "app/engine/engine.h"
#include "app/motion/motion_trace.h"
#include "app/runtime/link_message_sender.h"
#include "app/runtime/pending_route.h"
#include "app/runtime/runtime_adapter.h"
#include "app/runtime/runtime_capture_sink.h"
#include "app/runtime/runtime_parts.h"
#include "app/runtime/runtime_state.h"
#include "app/visuals/burst_driver.h"
#include "core/channel.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/message_values.h"
#include "net/device_identity.h"
#include "net/link/link_config.h"
#include "net/link/peer_link.h"
#include "platform/permission_status.h"

namespace brindlepot::app {

// The outermost texts of the runtime's start failures.
inline constexpr std::string_view kPlatformAdapterFailedText = "could not initialise the platform adapter";
inline constexpr std::string_view kMissingPermissionText = "Velnor is missing a required permission:";
inline constexpr std::string_view kPeerLinkFailedText = "could not start the peer link";
inline constexpr std::string_view kInputCaptureFailedText = "could not start input capture";

// The start failure for a permission report, none when nothing is denied: the heading, an empty
// line, then for each denied permission its name ("low_level_hooks", …) and on the next line its
// explanation, entries separated by an empty line.
std::optional<std::string> missing_permissions_text(std::span<const platform::PermissionStatus> report);

// What the runtime thread hands to DesktopRuntime::start; all of it moves into the runtime.
struct RuntimeStart {
  // The runtime's own copy of the settings.
  core::Config settings;
  // This device's stored identity, loaded by the runtime thread.
  net::DeviceIdentity identity;
  net::PairingConfirmer pairing_confirmer;
  // The configuration folder the trust store, the motion trace and the settings file live in.
  // Given, never looked up: two runtimes in one process may use different folders.
  std::filesystem::path config_folder;
  std::optional<PendingRoute> pending_route;
  // Off: no crossing overlay and no burst thread.
  bool crossing_effect = true;
};

// The state of one sharing session on this computer, built by start on the runtime thread and
// used only there. Captured input arrives through the capture channel, link events through the
// link; the engine decides, the dictation service and the interface are fed from the engine's
// outputs and the runtime's own negotiation.
//
// Dropping it lets go of its parts in the reverse order of their construction: the motion trace
// (its queued records written), the engine (pointer output joined, then input capture stopped
// and the adapter dropped), the dictation service, the burst driver (thread joined), the
// capture channel and the link (stopped, threads joined).
class DesktopRuntime {
 public:
  // Builds the runtime in this order: platform adapter, permission check, trust-store path, peer
  // link, capture channel and input capture, crossing burst, dictation service, engine with its
  // pointer output, a second reading of the display, motion trace, timer stamps. Failures, by
  // their outermost text: "could not initialise the platform adapter" (platform error as
  // cause); "Velnor is missing a required permission:…"; the configuration folder's error;
  // "could not start the peer link" (link error as cause); "could not start input capture"
  // (platform error as cause); the engine's "could not start the pointer output thread". On a
  // failure everything built so far is let go in reverse order and nothing keeps running. A
  // burst or trace thread that cannot start only leaves the runtime without it.
  static std::expected<DesktopRuntime, AppError> start(RuntimeStart start, RuntimeParts parts = {});

  DesktopRuntime(DesktopRuntime&&) noexcept = default;
  DesktopRuntime& operator=(DesktopRuntime&&) = delete;
  DesktopRuntime(const DesktopRuntime&) = delete;
  DesktopRuntime& operator=(const DesktopRuntime&) = delete;
  ~DesktopRuntime() = default;

  // The link reports a session established and ready for session-level messages; read afresh on
  // every call, since the link's threads change it at any time.
  bool link_ready() const;

  // Stops input capture (the stop sequence does this before it stops the link). Idempotent.
  void stop_capture() { platform_->stop_capture(); }

  // --- Read access -------------------------------------------------------------------------------
  const core::Config& settings() const { return settings_; }
  const std::filesystem::path& config_folder() const { return config_folder_; }
  const std::string& own_device_id() const { return own_device_id_; }
  const std::optional<PendingRoute>& pending_route() const { return pending_route_; }
  const std::optional<std::string>& session_peer_id() const { return session_peer_id_; }
  const std::optional<core::Platform>& peer_platform() const { return peer_platform_; }
  bool source_negotiated() const { return source_negotiated_; }
  const std::optional<std::uint64_t>& burst_sequence() const { return burst_sequence_; }
  const RuntimeTimers& timers() const { return timers_; }
  core::Duration clipboard_poll_interval() const { return clipboard_poll_interval_; }
  std::uint64_t last_capture_callbacks() const { return last_capture_callbacks_; }
  const std::optional<MotionStallStage>& motion_stall() const { return motion_stall_; }
  const PendingRuntimeEvents& pending_events() const { return pending_; }
  bool has_motion_trace() const { return motion_trace_.has_value(); }
  // Shared with the thread's stop sequence; false until it runs.
  const std::shared_ptr<std::atomic<bool>>& stop_flag() const { return stop_; }

  Engine& engine() { return engine_; }
  net::PeerLink& link() { return link_; }
  BurstDriver& burst_driver() { return burst_; }
  DictationService& dictation() { return *dictation_; }
  core::Receiver<CapturedInput>& capture_events() { return capture_events_; }
  // What the dictation service may use during one call.
  DictationContext dictation_context() { return DictationContext{peer_, engine_.adapter()}; }

 private:
  struct Parts;
  explicit DesktopRuntime(Parts parts);

  // In construction order, so that members go in the reverse order.
  core::Config settings_;
  std::filesystem::path config_folder_;
  const core::Clock* clock_;
  std::shared_ptr<std::atomic<bool>> stop_;
  net::PeerLink link_;
  // The runtime's own way to the peer (negotiation, statuses, dictation); the engine has another.
  LinkMessageSender peer_;
  core::Receiver<CapturedInput> capture_events_;
  BurstDriver burst_;
  std::unique_ptr<DictationService> dictation_;
  Engine engine_;
  // The engine's adapter, for stopping capture; lives as long as the engine.
  RuntimeAdapter* platform_;
  std::optional<MotionTraceWriter> motion_trace_;

  std::string own_device_id_;
  std::optional<PendingRoute> pending_route_;
  std::optional<std::string> session_peer_id_;
  std::optional<core::Platform> peer_platform_;
  bool source_negotiated_ = false;
  std::optional<std::uint64_t> burst_sequence_;
  RuntimeTimers timers_;
  core::Duration clipboard_poll_interval_;
  std::uint64_t last_capture_callbacks_ = 0;
  std::optional<MotionStallStage> motion_stall_;
  PendingRuntimeEvents pending_;
};

}  // namespace brindlepot::app
