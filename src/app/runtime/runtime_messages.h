#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/dictation/dictation_service.h"
#include "app/engine/test_drive_progress.h"
#include "app/runtime/runtime_state.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/base/control_state.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_profile.h"
#include "core/settings/settings_records.h"
#include "net/link/link_status.h"

// What crosses between the interface thread and brindlepot-desktop-runtime: commands one way,
// events the other.
namespace brindlepot::app {

struct RuntimeCommand {
  // This computer's shortcuts as the user edited them.
  struct KeyboardProfileSaved {
    core::KeyboardProfile profile;
  };
  // The other computer's shortcuts as edited here.
  struct SendPeerKeyboardProfile {
    core::KeyboardProfile profile;
  };
  struct DictationChoice {
    core::DictationConfig dictation;
    std::uint64_t shared_revision = 0;
    bool clipboard_enabled = true;
  };
  struct KeyDetection {
    bool enabled = false;
  };
  struct TestDriveReset {};
  struct PrepareSpeechModel {
    DictationRequest request;
  };
  struct PauseFromTray {};
  struct Shutdown {};
  struct ResumeSharing {};

  using Variant = std::variant<KeyboardProfileSaved, SendPeerKeyboardProfile, DictationChoice, KeyDetection,
                               TestDriveReset, PrepareSpeechModel, PauseFromTray, Shutdown, ResumeSharing>;

  template <class T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, RuntimeCommand>)
  RuntimeCommand(T&& command) : value(std::forward<T>(command)) {}  // NOLINT(google-explicit-constructor)

  Variant value;
};

// Periodic state for display.
struct StatusSnapshot {
  // The engine's safety-pause reason; none while sharing is not paused.
  std::optional<std::string> pause_reason;
  std::optional<core::Instant> local_activity_at;
  std::optional<core::Instant> peer_activity_at;
  // Allocated apart so that the event itself stays small.
  std::shared_ptr<const net::LinkStatus> link_status;
  TestDriveProgress test_drive;
  core::ControlState control_state = core::ControlState::Disconnected;
};

// The link asks the user to confirm a pairing code. The interface answers once on `reply`: true
// pairs, false refuses; an unanswered prompt counts as a refusal.
struct PairingPrompt {
  core::Sender<bool> reply;
  std::string code;
  std::string peer_name;
  std::string device_id;

  // Answers false; a waiter that is gone is ignored.
  void refuse() { (void)reply.try_send(false); }
};

struct RuntimeEvent {
  struct KeyDetected {
    core::KeyCode key;
  };
  struct Running {};
  struct ConnectionInfo {
    std::string peer_addr;
  };
  struct PeerKeyboardProfile {
    core::KeyboardProfile profile;
  };
  // With a profile: the peer's answer to SendPeerKeyboardProfile. Without: the connection was
  // lost and no answer will come.
  struct ProfileSavedOnPeer {
    std::optional<core::KeyboardProfile> profile;
  };
  struct Failed {
    std::string message;
  };
  struct Stopped {};

  using Variant = std::variant<KeyDetected, Running, ConnectionInfo, StatusSnapshot, PairingPrompt, InputSourceSynced,
                               LayoutSynced, PeerKeyboardProfile, ProfileSavedOnPeer, SettingsFromPeer, Failed, Stopped,
                               LinkRefused>;

  template <class T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, RuntimeEvent>)
  RuntimeEvent(T&& event) : value(std::forward<T>(event)) {}  // NOLINT(google-explicit-constructor)

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&value);
  }

  Variant value;
};

using RuntimeEventSender = core::Sender<RuntimeEvent>;

}  // namespace brindlepot::app
