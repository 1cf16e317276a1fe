#include "app/interface/pages/settings/support_rows.h"

#include <algorithm>

#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "core/base/log.h"
#include "core/deployment.h"

namespace brindlepot::app {

std::string update_status_text(const UpdateStatus& status) {
  using State = UpdateStatus::State;
  switch (status.state) {
    case State::Disabled:
      return "Updates are turned off in this build.";
    case State::Idle:
      return "Velnor checks for updates every few hours.";
    case State::Checking:
      return "Checking for updates\u2026";
    case State::UpToDate:
      return "You have the latest version.";
    case State::Available:
      return "Velnor " + (status.manifest ? status.manifest->version : std::string()) +
             " is ready (see the top of Home).";
    case State::Downloading:
      return "Downloading the update\u2026 " + std::to_string(status.percent) + "%";
    case State::Installing:
      return "Installing the update\u2026";
    case State::Failed:
      return "Couldn\u2019t check for updates: " + status.message;
  }
  return {};
}

bool update_check_offered(UpdateStatus::State state) {
  using State = UpdateStatus::State;
  return state == State::Idle || state == State::UpToDate || state == State::Available || state == State::Failed;
}

void draw_update_check_row(Ui& ui, std::string_view status_line, const UpdateStatus& status,
                           const UpdateService& service) {
  ui.begin_disabled(!update_check_offered(status.state));
  const bool clicked = ui.button(std::string(glyph::kCircularArrow) + "  Check for updates");
  ui.end_disabled();
  if (clicked && update_check_offered(status.state)) service.check(true);
  ui.same_line();
  ui.styled_text(status_line, {13, palette::kBodyText});
}

void draw_feedback_send_row(Ui& ui, const FeedbackStatus& status, DesktopApp& app) {
  const bool sending = status.kind() == FeedbackStatus::Kind::Sending;
  const bool can_send = app.feedback.can_send();
  ui.begin_disabled(!can_send);
  const bool clicked = ui.button(sending ? "Sending\u2026" : "Send feedback");
  ui.end_disabled();
  if (clicked && can_send) app.feedback.send(system_summary(app), app.repaint);
  if (sending) {
    ui.same_line();
    ui.spinner("feedback-spinner", 18);
  }
}

std::string feedback_note_text(std::string_view feedback_host) {
  return "Sent securely to " + std::string(feedback_host) + ". Prefer email? Write to " +
         std::string(core::kSupportAddress) + ".";
}

void draw_feedback_note_row(Ui& ui, DesktopApp& app) {
  constexpr std::string_view kPrivacyLink = "Privacy";
  constexpr float kSize = 13;
  // The note wraps in the room the link leaves beside it.
  const float link_width = ui.text_size(kPrivacyLink, kSize).x + ui.item_spacing().x;
  ui.begin_column(std::max(ui.available_width() - link_width, 0.0f));
  ui.styled_text(feedback_note_text(app.feedback.endpoint().host), {kSize, palette::kBodyText});
  ui.end_column();
  ui.same_line();
  ui.styled_text(kPrivacyLink, {kSize, palette::kAccent, false});
  ui.hand_cursor_on_hover();
  if (!ui.last_item_clicked()) return;
  platform::BrowserOpener* browser = app.system_services().browser_opener.get();
  if (browser == nullptr) return;
  if (const auto opened = browser->open(core::kPrivacyAddress); !opened) {
    core::log::debug(kGuiLogTarget, "could not open the privacy notice", {{"error", opened.error().message()}});
  }
}

}  // namespace brindlepot::app
