#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"
#include "core/input/keyboard_profile.h"
#include "core/settings/role.h"
#include "core/settings/screen_arrangement.h"
#include "core/settings/settings_records.h"

// The small records of a DesktopRuntime's state that its tick and negotiation work on.
namespace brindlepot::app {

// The two Status codes the runtimes exchange for themselves: a sign of life every 250 ms of a
// session, and local input activity at most once a second.
inline constexpr std::string_view kRuntimeAliveCode = "input_runtime_alive_v1";
inline constexpr std::string_view kInputActivityCode = "velnor.input_activity";

// Monotonic stamps of the runtime's periodic work. The start values put the desktop check, the
// first alive status, the first activity announcement and the first stall check due on the first
// tick, and let the clipboard poll wait one interval.
struct RuntimeTimers {
  core::Instant desktop_checked_at;
  core::Instant alive_sent_at;
  core::Instant activity_sent_at;
  core::Instant clipboard_polled_at;
  core::Instant pointer_activity_at;
  core::Instant status_checked_at;
  // Last local pointer motion, last activity status from the peer, last sign of life of the
  // peer in this session.
  std::optional<core::Instant> local_activity_at;
  std::optional<core::Instant> peer_activity_at;
  std::optional<core::Instant> peer_alive_at;

  static RuntimeTimers at_start(core::Instant now) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    return RuntimeTimers{.desktop_checked_at = now - seconds(1),
                         .alive_sent_at = now - seconds(1),
                         .activity_sent_at = now - seconds(5),
                         .clipboard_polled_at = now,
                         .pointer_activity_at = now - milliseconds(150),
                         .status_checked_at = now - seconds(1),
                         .local_activity_at = std::nullopt,
                         .peer_activity_at = std::nullopt,
                         .peer_alive_at = std::nullopt};
  }

  bool operator==(const RuntimeTimers&) const = default;
};

// Where pointer motion stopped flowing, as the once-a-second stall check reports it.
enum class MotionStallStage : std::uint8_t {
  NoArrivals,
  InjectionStalled,
  CaptureCallbacksStopped,
  CaptureDiscarded,
  SendStalled,
};

struct InputSourceSynced {
  core::Role role = core::Role::Controller;
  std::uint64_t source_revision = 0;
  bool operator==(const InputSourceSynced&) const = default;
};

struct LayoutSynced {
  core::ScreenArrangement layout = core::ScreenArrangement::MacLeft;
  std::uint64_t layout_revision = 0;
  bool operator==(const LayoutSynced&) const = default;
};

struct SettingsFromPeer {
  core::DictationConfig dictation;
  std::uint64_t shared_revision = 0;
  bool clipboard_enabled = true;
  bool operator==(const SettingsFromPeer&) const = default;
};

// The link refused its peer in a way no retry of its own cures.
struct LinkRefused {
  // The refusal as the interface shows it (runtime_error_message of the link's text).
  std::string message;
  // True for a fault that stays until someone mends it (a trust store that cannot be read, a
  // pinned key that does not match); false for a person's answer (a declined pairing, codes
  // that did not match), which is news rather than a fault.
  bool lasting = false;
  bool operator==(const LinkRefused&) const = default;
};

// Values the tick leaves for the runtime thread to post to the interface, one slot per event; a
// later value replaces one not yet posted.
struct PendingRuntimeEvents {
  // The address just stored as network.peer_addr.
  std::optional<std::string> connection_info;
  std::optional<InputSourceSynced> input_source_synced;
  std::optional<LayoutSynced> layout_synced;
  // This computer's shortcuts as the peer edited and this runtime installed them.
  std::optional<core::KeyboardProfile> peer_keyboard_profile;
  // Outer: an answer is pending. Inner: the profile the peer reports it now uses for its own
  // keyboard, none when no answer will come (posted on every loss of the connection).
  std::optional<std::optional<core::KeyboardProfile>> profile_saved_on_peer;
  std::optional<SettingsFromPeer> settings_from_peer;
  std::optional<LinkRefused> link_refused;

  bool operator==(const PendingRuntimeEvents&) const = default;
};

}  // namespace brindlepot::app
