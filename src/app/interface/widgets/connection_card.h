#pragma once

// The two cards that say whether sharing can work: the input access card (the Windows permission
// that input capture needs) and the connection card (where the link stands, the computers found
// nearby, forgetting the paired computer), with the rows they are made of.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/interface/art/status_illustration.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/connection_status.h"
#include "platform/permission_status.h"

namespace brindlepot::app {

inline constexpr std::string_view kFoundNearbyLabel = "Found nearby";
inline constexpr std::string_view kForgetComputerLabel = "Forget this computer";
inline constexpr std::string_view kOpenSettingsLabel = "Open Settings";
inline constexpr std::string_view kAccessAllowedText = "Allowed";
inline constexpr std::string_view kAccessNeedsAttentionText = "Needs attention";
// The text column beside a found computer's name is this much narrower than the row.
inline constexpr float kConnectControlWidth = 125;

// The name and instruction a permission kind is shown with.
struct AccessKindTexts {
  std::string_view name;
  std::string_view instruction;
};
AccessKindTexts access_kind_texts(platform::PermissionKind kind);

// The connection card's status line, by the first rule that holds.
struct ConnectionStatusLine {
  std::string title;
  std::string_view detail;
  IllustrationKind kind = IllustrationKind::Looking;
  bool operator==(const ConnectionStatusLine&) const = default;
};
ConnectionStatusLine connection_status_line(const net::LinkStatus& link, bool paused, RuntimeStatus runtime,
                                            std::span<const platform::PermissionStatus> permissions);

// Title, explanation, one row per permission entry and the administrator advice. "Open Settings"
// checks the permissions again: Windows has no settings page for them.
void draw_input_access_card(Ui& ui, DesktopApp& app);
// The same inside the permission card's frame, as the home page and the wizard show it.
void draw_input_access_permission_card(Ui& ui, DesktopApp& app);

// The status line, then either the computers found nearby or "Forget this computer". A
// "Connect" pressed this frame leaves that computer in `chosen`.
void draw_connection_card(Ui& ui, DesktopApp& app, std::optional<net::DiscoveredPeer>& chosen);

// The rows of the cards.
void draw_access_text(Ui& ui, const AccessKindTexts& texts);
// True when "Open Settings" was pressed.
bool draw_access_action(Ui& ui, platform::PermissionState state);
bool draw_access_row(Ui& ui, const platform::PermissionStatus& entry);
void draw_found_computer_row(Ui& ui, const NearbyComputer& computer, std::optional<net::DiscoveredPeer>& chosen);
void draw_link_status_row(Ui& ui, IllustrationKind kind, const StatusBodyInputs& status);

}  // namespace brindlepot::app
