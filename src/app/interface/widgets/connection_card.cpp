/*
 * Draws two cards, one for input permissions and one for the link, out of small row functions and
 * texts chosen from the app's state. The link card reduces that state to a single status line,
 * draws it, and then offers either forgetting the connected computer or the list of those found
 * nearby. Presses are mostly recorded while drawing and acted on later: a flag in the app, a copy
 * in the caller's optional, or a refresh once the rows are done. That keeps the lists being walked
 * unchanged during the walk.
 */
#include "app/interface/widgets/connection_card.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {
namespace {

using platform::PermissionState;

constexpr std::string_view kAccessTitle = "Allow Windows input access";
constexpr std::string_view kAccessExplanation = "Allow Velnor to see and move your mouse and keyboard.";
constexpr std::string_view kAccessAdvice =
    "Allow the administrator prompt when starting Velnor. If input access is denied, quit and reopen it; do not "
    "turn off Windows security.";
// The explanation column of an access row keeps at least this much of the row.
constexpr float kAccessTextMinWidth = 110;

// An empty list gives false, so no entries means nothing is denied.
bool any_in_state(std::span<const platform::PermissionStatus> permissions, PermissionState state) {
  return std::ranges::any_of(permissions, [state](const auto& entry) { return entry.state == state; });
}

// Moves the cursor along the current line so that `width` points end at the region's right edge.
void align_right(Ui& ui, float width) {
  // The cursor has to be back on the line before the width is read, since the shift is what that
  // line has left minus `width`. When too little is left the shift is zero and the item simply
  // follows.
  ui.same_line(0);
  ui.space_x(std::max(ui.available_width() - width, 0.0F));
}


void draw_separator(Ui& ui) {
  const Rect line = ui.allocate("found-nearby-separator", {ui.available_width(), 1});
  const FilledRect rule{line, opaque(palette::kTileEdge)};
  ui.paint(std::span(&rule, 1));
}

}  // namespace

// Both views point at string literals, so the result can be kept for any time. The return after
// the switch covers a value outside the listed kinds.
AccessKindTexts access_kind_texts(platform::PermissionKind kind) {
  switch (kind) {
    case platform::PermissionKind::Accessibility:
      return {"Accessibility", "In the list, add or enable Velnor."};
    case platform::PermissionKind::InputMonitoring:
      return {"Input Monitoring", "In the list, add or enable Velnor."};
    case platform::PermissionKind::LowLevelHooks:
      return {"Input access", "Allow Velnor to run."};
  }
  return {"Input access", "Allow Velnor to run."};
}

// The order of the tests is the priority: a live connection hides errors and refusals, and a
// runtime error hides a refusal. `detail` is only a view, of a literal or of the refusal's text,
// so it must be used while that text still exists; `title` owns its characters.
ConnectionStatusLine connection_status_line(const net::LinkStatus& link, bool paused, RuntimeStatus runtime,
                                            std::span<const platform::PermissionStatus> permissions,
                                            std::optional<std::string_view> refusal) {
  if (link.state == net::ConnectionState::Connected) {
    return {fmt::format("Connected to {}", link.peer_device_name.value_or("your other computer")),
            paused ? "Sharing is paused; use each computer’s own controls." : "Mouse, keyboard and clipboard are ready",
            IllustrationKind::Connected};
  }
  if (runtime == RuntimeStatus::Error) {
    // One denied entry is enough to blame permissions. Entries that are merely Unknown lead to the
    // general message below.
    if (any_in_state(permissions, PermissionState::Denied)) {
      return {"Waiting for Mac permissions", "Enable both permissions above, then choose Try again.",
              IllustrationKind::WaitingForPermissions};
    }
    return {"Velnor needs attention", "Review the message above, then choose Try again.",
            IllustrationKind::NeedsAttention};
  }
  if (refusal) return {"Velnor needs attention", *refusal, IllustrationKind::NeedsAttention};
  return {"Looking for your other computer", "Open Velnor there and keep both computers on the same Wi-Fi network.",
          IllustrationKind::Looking};
}

// Refusals not marked lasting are left out, so they do not alter the status line. The result is a
// view rather than a copy, to be used before link_refusal changes.
std::optional<std::string_view> lasting_refusal(const DesktopApp& app) {
  if (!app.link_refusal || !app.link_refusal->lasting) return std::nullopt;
  return app.link_refusal->message;
}

void draw_access_text(Ui& ui, const AccessKindTexts& texts) {
  ui.styled_text(texts.name, {kDefaultFontSize, palette::kTitleText});
  ui.styled_text(texts.instruction, {kDefaultFontSize, palette::kBodyText});
}

// Only a Denied entry gets a button, so only that state can return true; the other two are plain
// words.
bool draw_access_action(Ui& ui, PermissionState state) {
  switch (state) {
    case PermissionState::Granted:
      ui.styled_text(kAccessAllowedText, {kDefaultFontSize, palette::kSuccess, false});
      return false;
    case PermissionState::Unknown:
      ui.styled_text(kAccessNeedsAttentionText, {kDefaultFontSize, palette::kWarning, false});
      return false;
    case PermissionState::Denied:
      return primary_button(ui, kOpenSettingsLabel);
  }
  return false;
}

bool draw_access_row(Ui& ui, const platform::PermissionStatus& entry) {
  // As wide as draw_access_action draws it: a state in words, or the button.
  const float action_width =
      entry.state == PermissionState::Granted   ? ui.text_size(kAccessAllowedText, kDefaultFontSize).x
      : entry.state == PermissionState::Unknown ? ui.text_size(kAccessNeedsAttentionText, kDefaultFontSize).x
                                                : ui.button_size(kOpenSettingsLabel, primary_button_style()).x;
  const float available = ui.available_width();
  // The text gets what the action and the gap leave. With 400 available, an action of 120 and a
  // gap of 8 it gets 272; with 200 that would be 72, so the minimum of 110 applies.
  ui.begin_column(std::max(available - action_width - ui.item_spacing().x, kAccessTextMinWidth));
  draw_access_text(ui, access_kind_texts(entry.kind));
  ui.end_column();
  align_right(ui, action_width);
  return draw_access_action(ui, entry.state);
}

void draw_input_access_card(Ui& ui, DesktopApp& app) {
  claim_full_width(ui, "input-access-card");
  ui.styled_text(kAccessTitle, strong_text(19, palette::kTitleText));
  ui.styled_text(kAccessExplanation, {kDefaultFontSize, palette::kBodyText});
  ui.space(12);
  bool check_again = false;
  for (std::size_t i = 0; i < app.permissions.size(); ++i) {
    // The rows can carry the same button label, so the index sets their ids apart. Each push needs
    // its pop before the next row.
    ui.push_id(fmt::format("permission-{}", i));
    // The row is called on the left of || on purpose: the other way round, a press in one row
    // would skip drawing the rows after it.
    check_again = draw_access_row(ui, app.permissions[i]) || check_again;
    ui.pop_id();
    ui.space(8);
  }
  ui.styled_text(kAccessAdvice, {kDefaultFontSize, palette::kBodyText});
  // After the rows: the check replaces the list they were drawn from.
  if (check_again) app.refresh_permissions();
}

void draw_input_access_permission_card(Ui& ui, DesktopApp& app) {
  permission_card(ui, [&app](Ui& inner) { draw_input_access_card(inner, app); });
}

void draw_found_computer_row(Ui& ui, const NearbyComputer& computer, std::optional<net::DiscoveredPeer>& chosen) {
  // The name column gives up a fixed 125, whatever the button measures, so 400 leaves 275 for the
  // name. The button is then aligned by its real width.
  ui.begin_column(std::max(ui.available_width() - kConnectControlWidth, 0.0F));
  ui.styled_text(computer.peer.beacon.device_name, {kDefaultFontSize, palette::kTitleText});
  ui.end_column();
  align_right(ui, ui.button_size(kConnectLabel, primary_button_style()).x);
  connect_button(ui, computer.peer, chosen);
}

void draw_link_status_row(Ui& ui, IllustrationKind kind, const StatusBodyInputs& status) {
  constexpr float kPictureSide = 16;
  status_illustration(ui, kind, kPictureSide);
  ui.same_line();
  // The width is read after the picture and same_line, so the column takes just the remainder and
  // wrapped text stays beside the picture.
  ui.begin_column(ui.available_width());
  draw_status_body(ui, status);
  ui.end_column();
}

void draw_connection_card(Ui& ui, DesktopApp& app, std::optional<net::DiscoveredPeer>& chosen) {
  claim_full_width(ui, "connection-card");
  const bool connected = app.link_status.state == net::ConnectionState::Connected;
  // Not const, because the title is moved out below. The detail is copied into a string there, so
  // the status body does not depend on the refusal's text.
  ConnectionStatusLine line =
      connection_status_line(app.link_status, app.pause_reason.has_value(), app.runtime_status, app.permissions,
                             lasting_refusal(app));
  draw_link_status_row(ui, line.kind,
                       {.title = std::move(line.title),
                        .subtitle = std::string(line.detail),
                        .is_connected = connected,
                        .control_state = app.pointer_state,
                        .round_trip_ms = app.link_status.round_trip_ms,
                        .realtime_active = app.link_status.realtime_active,
                        .motion = app.link_status.telemetry});
  if (connected) {
    ui.space(12);
    // The press only leaves a request in the app; nothing is forgotten during drawing. The return
    // that follows keeps the nearby list off the card while connected.
    if (secondary_button(ui, kForgetComputerLabel)) app.forget_requested = true;
    return;
  }
  // With nobody found, the separator and heading are dropped too, rather than standing over an
  // empty list.
  if (app.nearby_computers.empty()) return;
  ui.space(14);
  draw_separator(ui);
  ui.space(10);
  ui.styled_text(kFoundNearbyLabel, strong_text(kDefaultFontSize, palette::kTitleText));
  for (const auto& [device_id, computer] : app.nearby_computers) {
    ui.space(7);
    // `chosen` is written only on a press, so the caller should pass it in empty to tell whether
    // one happened in this frame.
    draw_found_computer_row(ui, computer, chosen);
  }
}

}  // namespace brindlepot::app
