#pragma once

// The widgets that say where the link stands: the status body with its "Connection details",
// the "Connect" button of a found computer, the notice's dismiss button, the hints around the
// home page's screen picture, the input-source label and the large pairing code. Each is drawn
// afresh every frame from what the caller passes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/control_state.h"
#include "core/control/telemetry.h"
#include "net/discovery/discovered_peer.h"

namespace brindlepot::app {

class Ui;

inline constexpr std::string_view kConnectionDetailsHeading = "Connection details";
inline constexpr std::string_view kConnectLabel = "Connect";
inline constexpr std::string_view kNoticeDismissLabel = "×";
inline constexpr std::string_view kPushThroughHint = "Push through the shared edge to switch";
inline constexpr std::string_view kScreensCardHint =
    "The highlighted computer is the one whose mouse and keyboard you’re using. Click the other one when you "
    "switch.";

// What the status body shows; the motion figures are the link's last ten seconds.
struct StatusBodyInputs {
  std::string title;
  std::string subtitle;
  bool is_connected = false;
  core::ControlState control_state = core::ControlState::Disconnected;
  std::optional<std::uint64_t> round_trip_ms;
  bool realtime_active = false;
  core::MotionStats motion;
};

// The teal line naming where the pointer is; none while the engine has no session.
std::optional<std::string_view> pointer_location_line(core::ControlState state);

// The lines of "Connection details", in order, each present only under its own condition.
std::vector<std::string> connection_detail_lines(std::optional<std::uint64_t> round_trip_ms, bool realtime_active,
                                                 const core::MotionStats& motion);

// "{word}’s mouse & keyboard".
std::string input_source_text(std::string_view computer_word);

// Title, subtitle and, while connected, the pointer line and the collapsed details.
void draw_status_body(Ui& ui, const StatusBodyInputs& inputs);
void draw_connection_details(Ui& ui, std::optional<std::uint64_t> round_trip_ms, bool realtime_active,
                             const core::MotionStats& motion);

// "Connect" for one found computer; a press copies its whole record into `pending_request`, so
// the caller can act on it after the frame whatever becomes of the list. A later press replaces
// an earlier one.
void connect_button(Ui& ui, const net::DiscoveredPeer& peer, std::optional<net::DiscoveredPeer>& pending_request);

// The frameless "×" at the end of the notice card; a press clears the notice.
void notice_dismiss_button(Ui& ui, std::optional<std::string>& notice);

// The two hints of the home page's screen card: above the picture, and centred under it.
void draw_push_through_hint(Ui& ui);
void draw_screens_card_hint(Ui& ui);

// The six-digit code as both computers show it.
void pairing_code_label(Ui& ui, std::string_view code);

// The mouse and keyboard sprites, then whose mouse and keyboard the card stands for.
void input_source_label(Ui& ui, std::string_view computer_word);

}  // namespace brindlepot::app
