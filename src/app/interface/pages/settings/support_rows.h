#pragma once

// The small action rows at the end of the About and Send feedback sections: the update check
// with the updater's status line, the send button of the feedback form, and the note that says
// where feedback goes with the "Privacy" link.
#include <string>
#include <string_view>

#include "app/support/feedback_form.h"
#include "app/support/update_service.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

// The About section's line for each updater state.
std::string update_status_text(const UpdateStatus& status);
// "Check for updates" is offered in Idle, UpToDate, Available and Failed.
bool update_check_offered(UpdateStatus::State state);
// The check button and the status line in a wrapping row; a click forces a check.
void draw_update_check_row(Ui& ui, std::string_view status_line, const UpdateStatus& status,
                           const UpdateService& service);

// "Send feedback" ("Sending…" while a send runs), enabled while the form can send; a click sends
// the form with the system summary. A spinner follows it while sending.
void draw_feedback_send_row(Ui& ui, const FeedbackStatus& status, DesktopApp& app);

// "Sent securely to <feedback host>. Prefer email? Write to <support address>." and the
// "Privacy" link, which opens the privacy notice in the browser.
std::string feedback_note_text(std::string_view feedback_host);
void draw_feedback_note_row(Ui& ui, DesktopApp& app);

}  // namespace brindlepot::app
