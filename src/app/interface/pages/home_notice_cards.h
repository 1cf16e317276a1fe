#pragma once

// The cards at the top of the home and settings pages, each only while it has something to say:
// the update, the safety pause, missing input access and the last notice, in this order.
#include <optional>
#include <string>
#include <string_view>

namespace brindlepot::app {

class Ui;
class UpdateService;
struct DesktopApp;
struct UpdateStatus;

inline constexpr std::string_view kUpdateBothComputers = "Update both computers: the other one shows the same notice.";
inline constexpr std::string_view kInstallAndRestart = "Install and restart";
// The room the notice text leaves for the dismiss button.
inline constexpr float kNoticeDismissRoom = 38;

// What the update card says for a status; none for the states that show no card.
struct UpdateCardText {
  std::string title;
  std::string details;
  std::optional<std::string_view> action;
  bool operator==(const UpdateCardText&) const = default;
};
std::optional<UpdateCardText> update_card_text(const UpdateStatus& status);

void draw_update_card(Ui& ui, const UpdateCardText& text, const UpdateStatus& status, const UpdateService& updater);
// The notice and its "×" in one row; the text wraps before the button.
void draw_notice_card(Ui& ui, std::optional<std::string>& notice);

// Each card followed by 12 points.
void home_notice_cards(DesktopApp& app, Ui& ui);

}  // namespace brindlepot::app
