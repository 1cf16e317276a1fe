#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base/app_error.h"
#include "app/engine/clipboard_tracker.h"
#include "app/engine/edge_detector.h"
#include "app/engine/engine_config.h"
#include "app/engine/engine_output_queue.h"
#include "app/engine/handoff_trace.h"
#include "app/engine/held_inputs.h"
#include "app/base/message_sender.h"
#include "app/engine/peer_keyboard.h"
#include "app/engine/test_drive_progress.h"
#include "app/pointer_output/motion_injector.h"
#include "core/base/clock.h"
#include "core/control/control_effect.h"
#include "core/control/control_event.h"
#include "core/control/crossing_state_machine.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "core/wire/message_variants.h"
#include "core/input/modifier_set.h"
#include "core/control/telemetry.h"
#include "platform/capture_event.h"
#include "platform/display_metrics.h"
#include "platform/platform_adapter.h"
#include "platform/platform_error.h"

namespace brindlepot::app {

inline constexpr std::string_view kEngineLogTarget = "brindlepot_app::engine";
// How long one request of the shortcut editor to learn keys lasts.
inline constexpr std::chrono::seconds kKeyDetectionWindow{60};

// Starts the pointer output for an engine; the seam through which tests serve its commands.
using PointerOutputStarter = std::function<std::expected<MotionInjector, AppError>(
    std::shared_ptr<platform::InputInjector> injector, std::shared_ptr<core::Telemetry> telemetry)>;

struct EngineOptions {
  // Monotonic and wall-clock time for every deadline, time-out and stamp of the engine and its
  // pointer output; must outlive the engine. None: the system clock.
  const core::Clock* clock = nullptr;
  // None: MotionInjector::start with the engine's clock.
  PointerOutputStarter start_pointer_output;
};

// How far the pointer should have moved on the peer's screen since it left this one: the running
// sums that forwarded motion and buttons carry.
struct MotionTarget {
  double dx = 0.0;
  double dy = 0.0;
  bool operator==(const MotionTarget&) const = default;
};

// What became of one motion sample of the peer.
enum class PeerMotionOutcome : std::uint8_t {
  Submitted,  // handed to the playout
  NotHere,    // the pointer is not on this screen, or sharing is paused
  Stale,      // from an earlier inbound handoff; counted in the telemetry
};

// What apply_control_event does when a SuppressLocalInput effect fails.
enum class OnFailedSuppression : std::uint8_t {
  // Log one warning and run the remaining effects: the crossing still sends its LeaveScreen.
  Continue,
  // Skip the remaining effects (and the playout reset after them) and hand the failure back.
  Stop,
};

// The sharing engine of one runtime: it owns the pointer-ownership state machine and carries out
// its effects, injects the peer's input, and hands physical control back when something looks
// wrong. Every operation runs synchronously on the runtime thread. It never touches the network
// or the interface: messages leave through the MessageSender, everything else the runtime must
// learn is appended to the output queue.
class Engine {
 public:
  // Takes the adapter, which the engine then owns, and starts the pointer-output thread. Fails
  // only when that thread cannot be started ("could not start the pointer output thread").
  static std::expected<Engine, AppError> create(std::unique_ptr<platform::PlatformAdapter> adapter,
                                                std::unique_ptr<MessageSender> sender, EngineConfig config,
                                                std::shared_ptr<core::Telemetry> telemetry, EngineOptions options = {});

  Engine(Engine&&) noexcept = default;
  Engine& operator=(Engine&&) noexcept = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() = default;

  // --- Settings ---------------------------------------------------------------------------------
  const EngineConfig& config() const { return config_; }
  // A profile that fails validation is ignored; otherwise it replaces the profile in use and the
  // keyboard hook is told its keys (none while paused).
  void set_keyboard_profile(core::KeyboardProfile profile);
  // The negotiated role; the next connect starts from it.
  void set_role(core::Role role) { config_.role = role; }
  void set_clipboard_enabled(bool enabled) { config_.clipboard_enabled = enabled; }
  // The negotiated screen arrangement: the shared edge follows it, and a pending return crossing
  // and a push under way at the old edge are forgotten.
  void set_layout(core::ScreenArrangement layout);
  // Forgets a return crossing waiting for the system cursor, before a session starts over.
  void clear_pending_return_edge() { pending_return_edge_.reset(); }
  // The trigger keys of the profile's slots that have an action, in slot order, while the
  // profile is enabled and sharing is not paused; otherwise none.
  std::vector<core::KeyCode> intercepted_keys() const;
  // Asks the platform for the display once more; on success the engine, its edge detector and a
  // pending return crossing start from the new geometry. A failed query changes nothing.
  void refresh_display_metrics();

  // --- Pointer ownership ------------------------------------------------------------------------
  // Applies one event to the state machine, tells the runtime, stops the peer's motion playout
  // before leaving the states that show it and restarts it after entering them, and carries out
  // the effects in order. A refused event is only logged. The only failure ever returned is a
  // failed SuppressLocalInput under OnFailedSuppression::Stop; the transition itself then stands.
  platform::PlatformResult<> apply_control_event(
      const core::ControlEvent& event, OnFailedSuppression on_failed_suppression = OnFailedSuppression::Continue);
  // Carries out one effect. Platform failures are logged and never stop the caller.
  void run_effect(const core::ControlEffect& effect);
  // The pointer output moved the pointer for the peer: watch it at the shared edge.
  void on_injected_position(const InjectedMove& moved);
  // Confirms a return crossing once the system cursor itself has reached the shared edge.
  void check_return_edge_cursor();
  // The peer's LeaveScreen: the pointer leaves the peer's screen towards this one. Answered with
  // a refusing ScreenAck outside `remote`; otherwise the pointer is placed at the entry point and
  // EnterScreen is sent.
  void take_peer_exit(const core::msg::LeaveScreen& leave);

  // --- Local input -------------------------------------------------------------------------------
  // One event of this computer's own mouse and keyboard, stamped (wall clock, µs) when the
  // capture delivered it: the crossing at the shared edge while the pointer is here, forwarding
  // while it is on the peer, shortcut keys, the emergency chord and the suspend notice.
  void handle_local_input(const platform::CaptureEvent& event, std::uint64_t captured_at_us);
  // The shortcut editor is learning keys: bound keys do nothing here for the next 60 s.
  void set_key_detection(bool enabled);

  // --- Peer messages ------------------------------------------------------------------------------
  // One message from the peer that the runtime does not handle itself: handoff, the peer's input
  // while the pointer is here, clipboard text, and the safety and emergency codes.
  void handle_peer_message(core::Message message);
  // The peer's motion from either channel (the reliable one's with its sent stamp cleared):
  // played out while the pointer is on this screen and the sample belongs to the current inbound
  // handoff.
  PeerMotionOutcome handle_peer_motion(const core::msg::MouseMotion& motion);

  // --- Clipboard ----------------------------------------------------------------------------------
  // Offers the local clipboard text to the peer when it is new; the runtime polls on its cadence.
  void poll_local_clipboard();

  // --- Safety -----------------------------------------------------------------------------------
  // Hands physical control back and keeps it there until a resume; only the first reason of an
  // episode counts.
  void pause_for_safety(std::string_view reason);
  void send_safety_pause_status(std::string_view message);
  // Ends a pause when the system is healthy again. False when refused; the peer then learns why.
  bool resume_sharing(bool notify_peer);
  // The emergency chord: control back to this computer's own devices for the cool-down.
  void handle_emergency_chord();
  // The periodic step: lease, stuck-operation and owed-release watchdogs, pointer-output reports,
  // the return-edge check and the end of the emergency cool-down.
  void tick();
  // A session was established with the peer's input source agreed; the role in the config says
  // which side starts local.
  void on_connected(bool peer_is_macos);
  void on_disconnected();
  // The runtime stops: release everything held for either side.
  void shutdown();

  // --- Injection of the peer's input --------------------------------------------------------------
  void inject_peer_key(core::KeyCode key, bool pressed, core::ModifierSet modifiers, bool repeat);
  void inject_peer_button(const core::msg::MouseMotion& sample, core::MouseButton button, bool pressed);
  void report_injection_failure(const platform::PlatformError& error);
  // Handles every report the pointer output has queued, in order.
  void check_injection_health();
  void forget_pending_exit();
  // Releases every key and button injected on the peer's behalf; failed key releases are owed.
  void release_peer_inputs();

  // --- Read access --------------------------------------------------------------------------------
  core::ControlState control_state() const { return machine_.state(); }
  const std::optional<std::string>& safety_pause_reason() const { return safety_pause_reason_; }
  bool paused() const { return safety_pause_reason_.has_value(); }
  // Whether the peer's own input belongs here: its devices are the arrangement's input source,
  // the pointer is on this screen and sharing is not paused.
  bool peer_input_here() const;
  std::optional<core::KeyCode> take_detected_key() { return std::exchange(detected_key_, std::nullopt); }
  bool take_local_activity() { return std::exchange(local_activity_, false); }
  const TestDriveProgress& test_drive() const { return test_drive_; }
  void reset_test_drive() { test_drive_ = {}; }
  EngineOutputQueue& outputs() { return outputs_; }
  MotionInjector& motion_injector() { return motion_; }

 private:
  // A shortcut key forwarded to the peer, remembered from its press to its release.
  struct ForwardedShortcut {
    core::KeyboardAction action;
    std::uint64_t generation = 0;
  };

  Engine(std::unique_ptr<platform::PlatformAdapter> adapter, std::unique_ptr<MessageSender> sender, EngineConfig config,
         std::shared_ptr<core::Telemetry> telemetry, const core::Clock& clock, MotionInjector motion);

  platform::InputCapture& capture() { return adapter_->capture(); }
  platform::InputInjector& injector() { return adapter_->injector(); }
  void send(core::Message message) { sender_->send(std::move(message)); }
  std::uint64_t wall_now_us() const;
  // Restarts the pointer output at the engine's idea of the pointer position.
  void reset_pointer_output(bool activate);
  // The effect of one step; the error of a failed suppression, which the caller may stop at.
  std::optional<platform::PlatformError> execute_effect(const core::ControlEffect& effect);
  void warp_to_entry(core::ScreenEdge edge, double y_ratio);
  void push_inbound_diagnostic(HandoffDiagnostic diagnostic);
  // Forgets the session's handoffs, shortcuts and motion before the state machine starts over.
  void forget_session_handoffs();
  // Whether the pointer output's current platform call has been under way for 2 s or more.
  bool operation_stuck() const;
  // Tries every owed key release once, in key order.
  void retry_owed_releases();

  // Local input, by concept.
  void detect_edge_crossing(const platform::PointerMotion& motion);
  void cross_shared_edge(double y);
  void count_opposite_edge_push(const platform::PointerMotion& motion);
  void forward_motion(const platform::PointerMotion& motion, std::uint64_t captured_at_us);
  void forward_button(const platform::ButtonChanged& change, std::uint64_t captured_at_us);
  void forward_wheel(const platform::WheelScrolled& wheel);
  void handle_system_suspending();
  // The keyboard step: shortcut memory, forwarding of keys, local shortcuts.
  void handle_local_key(const platform::KeyChanged& key);
  void forward_key(const platform::KeyChanged& key);
  void forward_plain_key(const platform::KeyChanged& key);
  void run_local_shortcut(const platform::KeyChanged& key);
  void perform_action_here(core::KeyboardAction action);

  // Peer messages, by concept.
  void take_peer_entry(const core::msg::EnterScreen& enter);
  void take_peer_refusal(const core::msg::ScreenAck& ack);
  void take_peer_emergency(std::string_view code);
  void receive_clipboard_text(const core::msg::ClipboardText& text);
  void ignore_peer_message(const core::Message& message);

  // Settings and outside objects.
  EngineConfig config_;
  std::unique_ptr<platform::PlatformAdapter> adapter_;
  std::unique_ptr<MessageSender> sender_;
  std::shared_ptr<core::Telemetry> telemetry_;
  const core::Clock* clock_;
  EngineOutputQueue outputs_;
  MotionInjector motion_;

  // Pointer ownership and handoff.
  core::CrossingStateMachine machine_;
  std::uint64_t inbound_generation_ = 0;
  std::optional<HandoffTrace> outbound_handoff_;
  std::optional<HandoffTrace> inbound_handoff_;
  std::optional<core::ScreenEdge> pending_return_edge_;

  // Screen and pointer.
  platform::DisplayMetrics display_{1920.0, 1080.0, 1.0};
  platform::ScreenPoint cursor_;
  EdgeDetector edge_;
  std::uint32_t opposite_edge_pushes_ = 0;
  // After an own crossing whose suppression failed: no new attempt before this instant unless the
  // pointer has left the edge band first, so a user pushing at the edge does not retry (and warn)
  // at the pointer's event rate.
  std::optional<core::Instant> crossing_retry_at_;
  // A run of failed suppressions has been reported; the next successful crossing ends the run.
  bool suppression_failure_reported_ = false;

  // Forwarding to the peer and keyboard shortcuts.
  std::uint64_t forwarded_motion_count_ = 0;
  MotionTarget motion_target_;
  HeldInputs forwarded_held_;
  std::map<core::KeyCode, core::KeyboardAction> local_shortcuts_;
  std::map<core::KeyCode, ForwardedShortcut> forwarded_shortcuts_;
  bool dictate_held_ = false;

  // Injection for the peer.
  HeldInputs peer_held_;
  PeerKeyboard peer_keyboard_;
  // Injected key releases that failed and are still owed; they block the peer's shortcut actions
  // and a resume until they succeed.
  std::set<core::KeyCode> pending_key_releases_;

  // Safety.
  std::optional<std::string> safety_pause_reason_;
  std::optional<core::Instant> emergency_at_;
  core::Instant last_release_retry_;
  bool peer_is_macos_ = false;

  // Clipboard.
  ClipboardTracker clipboard_;

  // For the interface.
  std::optional<core::KeyCode> detected_key_;
  std::optional<core::Instant> key_detection_until_;
  TestDriveProgress test_drive_;
  bool local_activity_ = false;
};

}  // namespace brindlepot::app
