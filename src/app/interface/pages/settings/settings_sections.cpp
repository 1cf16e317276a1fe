#include "app/interface/pages/settings/settings_sections.h"

#include <algorithm>
#include <string>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/pages/settings/support_rows.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/legal_viewers.h"
#include "app/interface/widgets/page_widgets.h"
#include "app/support/diagnostics_archive.h"
#include "core/base/app_version.h"
#include "core/base/path_display.h"

namespace brindlepot::app {
namespace {

constexpr float kGridMinColumnWidth = 150;
constexpr Point kGridSpacing{16, 10};
constexpr float kMessageBoxMaxWidth = 560;
// The About section repaints this often while the updater works.
constexpr double kUpdateRepaintSeconds = 0.25;

void secondary_text(Ui& ui, std::string_view text, float size = kDefaultFontSize) {
  ui.styled_text(text, {size, palette::kBodyText});
}

// The folder as the notice names it: the user is told where to look.
std::string_view export_folder_words(ExportFolder folder) {
  switch (folder) {
    case ExportFolder::Desktop:
      return "your Desktop";
    case ExportFolder::Downloads:
      return "your Downloads folder";
    case ExportFolder::Home:
      return "your home folder";
  }
  return "your Desktop";
}

}  // namespace

void export_diagnostics_from_settings(DesktopApp& app) {
  const std::string summary = system_summary(app);
  const OsServices& services = app.system_services();
  const auto saved = [&]() -> std::expected<ExportedDiagnostics, AppError> {
    auto folder = app.config_folder();
    if (!folder) return std::unexpected(std::move(folder).error());
    if (!services.known_folders) return std::unexpected(AppError(std::string(kNoExportFolderText)));
    return export_diagnostics(summary, *folder, *services.known_folders, *app.clock);
  }();
  if (!saved) {
    app.notice = "Couldn\u2019t save the diagnostics: " + saved.error().full_message();
    return;
  }
  if (services.file_revealer) reveal_in_explorer(saved->file, *services.file_revealer);
  app.notice = "Saved " + core::path_display(saved->file.filename()) + " to " +
               std::string(export_folder_words(saved->folder)) + ". Attach it to your bug report.";
}

void show_general_section(DesktopApp& app, Ui& ui) {
  const std::string name = app.settings->device_name;
  const GridRow rows[] = {
      {"This computer\u2019s name", [&](Ui& cell) { cell.styled_text(name, {kDefaultFontSize, palette::kTitleText}); }},
      {"Velnor",
       [&](Ui& cell) {
         if (runtime_active(app.runtime_status)) {
           if (secondary_button(cell, "Turn off")) app.stop_runtime();
         } else if (primary_button(cell, "Turn on")) {
           app.refresh_permissions();
           app.start_runtime();
         }
       }},
  };
  ui.grid("general", rows, kGridMinColumnWidth, kGridSpacing, {kDefaultFontSize, palette::kTitleText, false});
  ui.space(10);
  secondary_text(ui, "Closing the window keeps sharing in the tray beside the clock. Right-click its icon to pause or quit.");
  ui.space(10);
  if (secondary_button(ui, "Run setup again")) {
    run_setup_again(app);
    return;
  }
  ui.space(16);
  ui.styled_text("Something not working?", {17, palette::kTitleText});
  secondary_text(ui,
                 "Export diagnostics saves a zip of Velnor\u2019s logs and settings to your Desktop for you to attach "
                 "to a bug report. Nothing is sent automatically, and your pairing keys are never included.",
                 13);
  if (secondary_button(ui, std::string(glyph::kDiagnosticsArchive) + "  Export diagnostics")) {
    export_diagnostics_from_settings(app);
  }
  ui.space(10);
  emergency_hint_row(ui);
}

void show_send_feedback_section(DesktopApp& app, Ui& ui) {
  const FeedbackStatus status = app.feedback.status();
  if (status.kind() == FeedbackStatus::Kind::Sent) {
    ui.styled_text(std::string(glyph::kCheckCircle) + "  Thanks! We got it.", {18, palette::kSuccess});
    secondary_text(ui, "Every message is read. If you left your email, we\u2019ll reply there.");
    ui.space(10);
    if (ui.button("Send another")) app.feedback.reset();
  } else {
    secondary_text(ui, "What happened, and on which computer? Bugs, ideas and anything confusing all help.");
    ui.space(8);
    const float width = std::min(ui.available_width(), kMessageBoxMaxWidth);
    ui.text_box("feedback-message", app.feedback.message,
                "For example: the cursor sometimes stops at the edge of my Mac\u2019s screen\u2026", width, 4);
    draw_refused_character_note(ui, "feedback-message");
    ui.space(8);
    ui.text_box("feedback-email", app.feedback.email, "Your email, if you\u2019d like a reply (optional)", width);
    draw_refused_character_note(ui, "feedback-email");
    ui.space(6);
    ui.checkbox("Attach diagnostics (Velnor\u2019s logs and settings, never your pairing keys)",
                app.feedback.attach_diagnostics);
    ui.space(10);
    draw_feedback_send_row(ui, status, app);
    if (status.kind() == FeedbackStatus::Kind::Failed) {
      ui.space(6);
      ui.styled_text("Couldn\u2019t send: " + status.text(), {kDefaultFontSize, palette::kWarning});
    }
  }
  ui.space(10);
  draw_feedback_note_row(ui, app);
}

void show_about_section(DesktopApp& app, Ui& ui) {
  pixel_sprite(ui, PixelSprite::Cat, 2);
  ui.same_line();
  ui.begin_group();
  ui.styled_text("Velnor " + std::string(core::kAppVersion), {18, palette::kTitleText, false});
  ui.styled_text("What\u2019s new", {kDefaultFontSize, palette::kTitleText, false});
  secondary_text(ui, "\u2022 Send feedback from inside Velnor: Settings, or the link on Home (and the tray on Windows).");
  secondary_text(ui, "\u2022 Feedback can include diagnostics with one tick; your pairing keys are never sent.");
  ui.end_group();

  ui.space(12);
  const UpdateStatus status = app.updater.status();
  draw_update_check_row(ui, update_status_text(status), status, app.updater);
  if (status.state == UpdateStatus::State::Checking || status.state == UpdateStatus::State::Downloading) {
    ui.request_repaint_after(kUpdateRepaintSeconds);
  }

  ui.space(12);
  if (ui.collapsing("License agreement")) draw_legal_scroll_box(ui, agreement_text(), "License agreement");
  if (ui.collapsing("Privacy")) draw_legal_scroll_box(ui, privacy_notice_text(), "Privacy");
}

}  // namespace brindlepot::app
