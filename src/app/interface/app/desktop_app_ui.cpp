#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/dictation/dictation_snapshot.h"
#include "app/interface/dictation_window/dictation_window.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/pages/page_frame.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/prompt_dialogs.h"
#include "app/interface/widgets/tray_explanation.h"
#include "app/paths/config_folder.h"
#include "app/runtime/runtime_error_message.h"
#include "core/base/overloaded.h"
#include "core/base/unix_time.h"
#include "net/identity/trust_store.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFrameRepaint = 100ms;
constexpr float kPanelMargin = 8;
constexpr float kTrayExplanationWidth = 360;

constexpr std::string_view kDictationSavedNotice = "Dictation settings saved for both computers.";
constexpr std::string_view kShortcutsSavedNotice = "Keyboard shortcuts saved. Move to the other screen to try them.";
constexpr std::string_view kForgottenNotice = "That computer was forgotten. Looking for another one…";
// Sharing ended while the question was open, so which computer was meant is no longer known.
constexpr std::string_view kConnectionEndedNotice =
    "No computer was forgotten: the connection ended before you confirmed. Connect to it again to forget it.";
constexpr std::string_view kNotPairedNotice = "No computer was forgotten: that computer was no longer paired.";

ImVec2 display_size() { return ImGui::GetIO().DisplaySize; }

// The main window's content width, which the dialog bodies size themselves from.
float main_content_width() { return std::max(display_size().x - 2 * kPanelMargin, 0.0f); }

// Fixed at the centre of the main window: the dialogs cannot be dragged away.
void place_at_centre() {
  const ImVec2 size = display_size();
  ImGui::SetNextWindowPos({size.x * 0.5f, size.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
}

// `dismissed` is set by Escape.
WindowOptions dialog_options(bool* dismissed) {
  WindowOptions options;
  options.collapsible = false;
  options.resizable = false;
  options.fit_content = true;
  options.dismissed = dismissed;
  return options;
}

// The yes-or-no questions dim the page and take every click until they are answered.
WindowOptions question_options(bool* dismissed) {
  WindowOptions options = dialog_options(dismissed);
  options.modal = true;
  return options;
}

// The page fills the whole window on the panel colour, behind every floating window.
void draw_central_panel(DesktopApp& app, Ui& ui, WindowFrame& frame) {
  const ImVec2 size = display_size();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg,
                        IM_COL32(palette::kPanelFill.r, palette::kPanelFill.g, palette::kPanelFill.b, 255));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kPanelMargin, kPanelMargin});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  WindowOptions options;
  options.id = "velnor-central-panel";
  options.backdrop = true;
  const bool shown = ui.begin_window(kMainPanelTitle, options);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  if (shown) draw_page_frame(app, ui, frame);
  ui.end_window();
}

void draw_pairing_window(DesktopApp& app, Ui& ui) {
  if (!app.pairing_prompt) {
    ui.close_modal(kPairingWindowTitle);
    return;
  }
  // The body draws copies: nothing it does may touch the prompt it answers.
  const std::string code = app.pairing_prompt->code;
  const std::string peer_name = app.pairing_prompt->peer_name;
  const std::string device_id = app.pairing_prompt->device_id;
  std::uint8_t answer = kNoAnswer;
  bool dismissed = false;
  place_at_centre();
  if (ui.begin_window(kPairingWindowTitle, question_options(&dismissed))) {
    draw_pairing_prompt(ui, code, main_content_width(), peer_name, device_id, answer);
  }
  ui.end_window();
  if (dismissed) answer = kAnswerRefuse;
  if (answer == kNoAnswer) return;
  ui.close_modal(kPairingWindowTitle);
  PairingPrompt prompt = std::move(*app.pairing_prompt);
  app.pairing_prompt.reset();
  if (answer != kAnswerAccept) app.declined_pairings.insert(prompt.device_id);
  // A runtime that stopped waiting has gone; the answer is then lost.
  (void)prompt.reply.try_send(answer == kAnswerAccept);
}

void keep_key_detection_in_step(DesktopApp& app, core::Instant now) {
  KeyboardEditor& editor = app.keyboard_editor;
  const bool wants = editor.wants_key_detection(now);
  if (wants == editor.detection_reported && !(editor.detection_rearm && wants)) return;
  editor.detection_reported = wants;
  editor.detection_rearm = false;
  if (app.runtime) app.runtime->send(RuntimeCommand::KeyDetection{wants});
}

// Writes `next` and makes it the settings; a failure becomes the notice and changes nothing.
bool adopt_settings(DesktopApp& app, core::Config next) {
  if (auto written = app.write_settings(next); !written) {
    app.notice = runtime_error_message(written.error());
    return false;
  }
  app.settings = std::move(next);
  return true;
}

void save_dictation_choice(DesktopApp& app, const core::DictationConfig& choice) {
  if (!app.settings) return;
  core::Config next = app.settings->clone();
  next.dictation.microphone = choice.microphone;
  next.dictation.model = choice.model;
  next.shared_revision = core::unix_time_ms(*app.clock);
  if (!adopt_settings(app, std::move(next))) return;
  app.notice = std::string(kDictationSavedNotice);
  if (app.runtime) {
    app.runtime->send(RuntimeCommand::DictationChoice{app.settings->dictation, app.settings->shared_revision,
                                                      app.settings->clipboard.enabled});
  }
}

void draw_dictation_window(DesktopApp& app, Ui& ui) {
  const DictationSnapshot snapshot = dictation_snapshot();
  for (const DictationUiAction& action :
       show_dictation_settings(ui, app.dictation_window, snapshot, app.runtime.has_value())) {
    std::visit(core::Overloaded{
                   [&](const DictationUiAction::Save& save) { save_dictation_choice(app, save.dictation); },
                   [&](const DictationRequest& request) {
                     if (app.runtime) app.runtime->send(RuntimeCommand::PrepareSpeechModel{request});
                   },
                   [&](const DictationUiAction::OpenKeyboardShortcuts&) {
                     if (!app.settings) return;
                     app.keyboard_editor.open_with(app.settings->keyboard, app.peer_profile, "PC",
                                                   short_peer_label(app.link_status.peer_platform));
                   },
               },
               action.value);
  }
}

void apply_editor_save(DesktopApp& app, const EditorSave& saved) {
  if (saved.target == KeyboardTarget::OtherComputer) {
    // Without a runtime nothing can reach the other computer.
    if (!app.runtime) return;
    app.runtime->send(RuntimeCommand::SendPeerKeyboardProfile{saved.profile});
    app.profile_sent_to_peer = saved.profile;
    app.notice = "Sending the shortcuts to the " + short_peer_label(app.link_status.peer_platform) + "…";
    return;
  }
  if (!app.settings) return;
  core::Config next = app.settings->clone();
  next.keyboard = saved.profile;
  if (!adopt_settings(app, std::move(next))) return;
  if (app.runtime) app.runtime->send(RuntimeCommand::KeyboardProfileSaved{saved.profile});
  app.notice = std::string(kShortcutsSavedNotice);
}

// Takes the computer out of the trust store when it is known, the store rewritten either way
// under its lock (so a pairing the link saves meanwhile stays); true when an entry was removed.
// The first failure ends it.
std::expected<bool, AppError> remove_trusted_peer(const DesktopApp& app, const std::optional<std::string>& device_id) {
  auto folder = app.config_folder();
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = trusted_peers_path(*folder);
  if (!path) return std::unexpected(std::move(path).error());
  bool removed = false;
  auto saved = net::update_trusted_peers(*path, [&](net::TrustStore& store) {
    if (!device_id || !store.get(*device_id)) return;
    store.remove(*device_id);
    removed = true;
  });
  if (!saved) return std::unexpected(AppError(saved.error().message(), saved.error()));
  return removed;
}

void forget_paired_computer(DesktopApp& app) {
  const std::optional<std::string> device_id = app.link_status.peer_device_id;
  app.stop_runtime();
  app.pending_route.reset();
  app.trusted_peers_cache.reset();
  const auto removed = remove_trusted_peer(app, device_id);
  if (app.settings) app.settings->network.peer_addr.reset();
  if (!removed) {
    // Starting clears the notice, so the failure is told after the start.
    app.start_runtime();
    app.notice = runtime_error_message(removed.error());
    return;
  }
  // The save shows its own confirmation; the user asked to forget, so what became of that stays.
  const std::string_view outcome = *removed ? kForgottenNotice : device_id ? kNotPairedNotice : kConnectionEndedNotice;
  app.notice = std::string(outcome);
  if (app.save_settings_and_restart()) app.notice = std::string(outcome);
}

void draw_forget_window(DesktopApp& app, Ui& ui) {
  if (!app.forget_requested) {
    ui.close_modal(kForgetWindowTitle);
    return;
  }
  const std::string name = app.link_status.peer_device_name.value_or("this computer");
  std::uint8_t answer = kNoAnswer;
  bool dismissed = false;
  place_at_centre();
  if (ui.begin_window(kForgetWindowTitle, question_options(&dismissed))) {
    draw_forget_prompt(ui, main_content_width(), name, answer);
  }
  ui.end_window();
  if (dismissed) answer = kAnswerRefuse;
  if (answer == kNoAnswer) return;
  ui.close_modal(kForgetWindowTitle);
  app.forget_requested = false;
  if (answer == kAnswerAccept) forget_paired_computer(app);
}

void draw_tray_explanation_window(DesktopApp& app, Ui& ui, WindowFrame& frame) {
  if (!app.tray_dialog_shown) return;
  place_at_centre();
  ImGui::SetNextWindowSizeConstraints({kTrayExplanationWidth, 0}, {kTrayExplanationWidth, FLT_MAX});
  // Escape keeps the window open, as "Keep window open" does.
  bool dismissed = false;
  if (ui.begin_window(kTrayExplanationTitle, dialog_options(&dismissed))) draw_tray_explanation(ui, app, frame);
  ui.end_window();
  if (dismissed) app.tray_dialog_shown = false;
}

}  // namespace

void DesktopApp::ui(Ui& root, WindowFrame& frame) {
  // The updater hands over to its installer by closing the program, once.
  if (agreement_accepted) updater.check(false);
  if (updater.status().state == UpdateStatus::State::Installing && !quitting) quit(frame);

  // While the tray's icon is shown, closing hides the window; the first time it explains where
  // the program went instead, and the window stays.
  if (frame.close_requested() && tray && tray->icon_shown() && !quitting) {
    frame.send(ViewportCommand::cancel_close());
    if (!preferences.tray_explained) {
      tray_dialog_shown = true;
    } else {
      window_hidden = true;
      frame.send(ViewportCommand::visible(false));
    }
  }

  draw_central_panel(*this, root, frame);
  draw_pairing_window(*this, root);

  const core::Instant now = clock->now();
  const std::optional<EditorSave> saved = keyboard_editor.show_window(root, runtime.has_value(), now);
  keep_key_detection_in_step(*this, now);
  draw_dictation_window(*this, root);
  if (saved) apply_editor_save(*this, *saved);

  draw_forget_window(*this, root);
  draw_tray_explanation_window(*this, root, frame);
  frame.request_repaint_after(kFrameRepaint);
}

}  // namespace brindlepot::app
