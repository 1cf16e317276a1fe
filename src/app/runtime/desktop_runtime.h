#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/base/app_error.h"
#include "app/dictation/dictation_service.h"
#include "app/engine/engine.h"
#include "app/diagnostics/motion_trace.h"
#include "app/runtime/link_message_sender.h"
#include "app/runtime/pending_route.h"
#include "app/runtime/runtime_adapter.h"
#include "app/runtime/runtime_capture_sink.h"
#include "app/runtime/runtime_parts.h"
#include "app/runtime/runtime_state.h"
#include "app/visuals/burst_driver.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/base/wake_signal.h"
#include "core/settings/config.h"
#include "core/wire/message_values.h"
#include "net/identity/device_identity.h"
#include "net/link/link_config.h"
#include "net/link/peer_link.h"
#include "platform/permission_status.h"

namespace brindlepot::test {
struct DesktopRuntimePeer;
}  // namespace brindlepot::test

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

  // --- One pass of work (runtime_tick.cpp) ------------------------------------------------------
  // Does nothing and answers false once the stop flag is set. Otherwise: the desktop check,
  // captured input, link events (each until the deadline, input first), session timers, the
  // clipboard poll, the engine's and the dictation service's periodic work, the engine's
  // outputs, the once-a-second stall check and trace sample, then sleeps for what is left of
  // the budget, at most 4 ms; a captured input event or a link event that arrives meanwhile
  // ends that wait at once.
  bool tick(core::Duration budget);
  // One event of the link, as the tick handles it.
  void handle_link_event(net::LinkEvent event);
  // Where the "[brindlepot] …" lines go; standard error unless replaced.
  void set_diagnostic_writer(std::function<void(std::string_view)> writer) { write_diagnostic_ = std::move(writer); }

  // --- Negotiation and shared settings (runtime_negotiation.cpp) ---------------------------------
  // KeyboardProfileState with the engine's profile in force.
  void send_keyboard_profile_state();
  // This computer's SharedSettings; nothing without a session peer.
  void send_shared_settings();
  // The other computer's shortcuts as edited here, unchanged.
  void send_peer_keyboard_profile(core::KeyboardProfile profile);
  // The interface changed the shared settings: settings copy, engine and dictation, then the peer.
  // The settings file is the interface's to write.
  void apply_dictation_choice(bool clipboard_enabled, core::DictationConfig dictation, std::uint64_t shared_revision);
  // The interface saved this computer's shortcuts: installed when valid, then the peer learns the
  // profile in force. An invalid profile is not taken into the settings copy either, so that no
  // later save of the copy writes it.
  void keyboard_profile_saved(core::KeyboardProfile profile);
  // Takes every pending interface event out of its slot.
  PendingRuntimeEvents take_pending_events() { return std::exchange(pending_, PendingRuntimeEvents{}); }

  // --- Read access -------------------------------------------------------------------------------
  const core::Clock& clock() const { return *clock_; }
  const RuntimeTimers& timers() const { return timers_; }
  // Shared with the thread's stop sequence; false until it runs.
  const std::shared_ptr<std::atomic<bool>>& stop_flag() const { return stop_; }

  Engine& engine() { return engine_; }
  net::PeerLink& link() { return link_; }
  DictationService& dictation() { return *dictation_; }
  // What the dictation service may use during one call.
  DictationContext dictation_context() { return DictationContext{peer_, *platform_, engine_.peer_input_here()}; }

 private:
  friend struct test::DesktopRuntimePeer;
  struct Parts;
  explicit DesktopRuntime(Parts parts);

  // Best effort: a message the link refuses is dropped without a log.
  void send_quietly(core::Message message) const { (void)link_.send(std::move(message)); }
  void write_diagnostic(std::string_view line) const;

  // Tick steps.
  void check_interactive_desktop(core::Instant now);
  void drain_captured_input(core::Instant deadline);
  void drain_link_events(core::Instant deadline);
  void run_session_timers(core::Instant now);
  void poll_clipboard(core::Instant now);
  void announce_local_activity(core::Instant now);
  void drain_engine_outputs();
  void handle_engine_output(const EngineOutput& output);
  void start_crossing_burst(const HandoffDiagnostic& diagnostic);
  void check_status_once_a_second(core::Instant now);
  void check_motion_stall(const net::LinkStatus& status);

  // Routing.
  void route_message(core::Message message);
  void on_realtime_motion(const core::msg::MouseMotion& sample);
  void on_session_lost();

  // Negotiation.
  void on_session_established(const net::LinkEvent::Connected& connected);
  // Leaves a refusal the link cannot cure by retrying for the interface (LinkRefused).
  void note_refusal(const net::LinkEvent::Disconnected& ended);
  void store_authenticated_route(const net::LinkEvent::Connected& connected);
  void on_input_source_state(const core::msg::InputSourceState& claim);
  void on_layout_state(const core::msg::LayoutState& claim);
  void on_shared_settings(const core::msg::SharedSettings& shared);
  void on_keyboard_profile_update(core::KeyboardProfile profile);
  // Stores one change in the settings file: reads the file anew under the settings-file lock,
  // applies `change` to what it read and writes it back. A missing file is written from the
  // runtime's copy (which already holds the change); a file that exists but cannot be read is
  // left as it is. Every failure is one warning `failure_warning`.
  void store_settings_change(std::string_view failure_warning, const std::function<void(core::Config&)>& change);

  // In construction order, so that members go in the reverse order.
  core::Config settings_;
  std::filesystem::path config_folder_;
  const core::Clock* clock_;
  std::shared_ptr<std::atomic<bool>> stop_;
  net::PeerLink link_;
  // The runtime's own way to the peer (negotiation, statuses, dictation); the engine has another.
  LinkMessageSender peer_;
  core::Receiver<CapturedInput> capture_events_;
  // Rung by the capture channel and the link's event channel.
  std::shared_ptr<core::WakeSignal> wake_ = std::make_shared<core::WakeSignal>();
  BurstDriver burst_;
  std::unique_ptr<DictationService> dictation_;
  Engine engine_;
  // The engine's adapter, for stopping capture and the runtime's own platform reads; lives as
  // long as the engine.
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
  std::function<void(std::string_view)> write_diagnostic_;
};

}  // namespace brindlepot::app
