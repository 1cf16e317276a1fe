/*
 * Draws the dictation settings window and its download confirmation, and returns what the user
 * asked for as a list of actions instead of carrying it out. The widgets change only the caller's
 * DictationWindowState, while the snapshot is read and never written. A download takes two steps:
 * model_section stores the computer and model as pending, and confirmation_window turns them into
 * a request. The list keeps the order in which the actions were added, and the caller has to
 * handle them in that order.
 */
#include "app/interface/dictation_window/dictation_window.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/dictation/model_download.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kTitle = "\uE326  Dictation";
constexpr std::string_view kConfirmationTitle = "Download the speech model?";
constexpr float kScreenMargin = 12;
constexpr float kWindowPadding = 16;
constexpr float kMicrophoneBoxWidth = 320;
constexpr float kConfirmationWidth = 380;
// The small print against the default 14-point text.
constexpr float kSmallTextScale = 12.0f / 14.0f;

// Opaque colours as 0xRRGGBB.
constexpr unsigned kNoticeAmber = 0xFFC05E;
constexpr unsigned kReadyGreen = 0x50D2BE;
constexpr unsigned kAccentOrange = 0xFF8020;
constexpr unsigned kMutedBlueGrey = 0x9EB2BE;
constexpr unsigned kWindowFill = 0x0F1B27;

// Splits 0xRRGGBB into channels from 0 to 1: 0xFF8020 gives 1.0, about 0.502 and about 0.125, with
// full alpha.
ImVec4 rgb(unsigned value) {
  return {static_cast<float>((value >> 16) & 0xFF) / 255.0f, static_cast<float>((value >> 8) & 0xFF) / 255.0f,
          static_cast<float>(value & 0xFF) / 255.0f, 1.0f};
}

void coloured_label(Ui& ui, unsigned colour, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(colour));
  ui.label(text);
  ImGui::PopStyleColor();
}

void small_text(Ui& ui, std::string_view text) {
  ImGui::SetWindowFontScale(kSmallTextScale);
  ui.label(text);
  // The scale belongs to the ImGui window and lasts until changed, so without this line all later
  // text in it would be small too.
  ImGui::SetWindowFontScale(1.0f);
}

void space(float points) {
  ImGui::Dummy({0, points});
}

// The action carries its own copy of the edited settings, so later edits in the window do not
// reach it.
DictationUiAction save_action(const DictationWindowState& state) {
  return {DictationUiAction::Save{state.edited}};
}

// Keeps the current window inside the screen less the margin, the left and top edges winning
// when it does not fit.
void keep_inside(ImVec2 screen) {
  // Works on the window being built, so it must run between begin and end. On a screen 800 wide, a
  // 560-wide window at x = 300 moves to 800 - 12 - 560 = 228. If that limit falls below 12, the
  // outer max puts the window at 12.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const ImVec2 kept{std::max(kScreenMargin, std::min(pos.x, screen.x - kScreenMargin - size.x)),
                    std::max(kScreenMargin, std::min(pos.y, screen.y - kScreenMargin - size.y))};
  if (kept.x != pos.x || kept.y != pos.y) ImGui::SetWindowPos(kept);
}

void microphone_row(Ui& ui, DictationWindowState& state, const DictationSnapshot& snapshot, bool running,
                    std::vector<DictationUiAction>& actions) {
  if (ui.begin_combo("dictation-microphone", microphone_box_text(snapshot, state.edited.microphone),
                     kMicrophoneBoxWidth)) {
    for (const core::MicrophoneComputer computer : {core::MicrophoneComputer::This, core::MicrophoneComputer::Other}) {
      // Both computers may list a microphone of the same name; the computer's number in the ID
      // keeps their entries apart.
      ImGui::PushID(static_cast<int>(computer));
      coloured_label(ui, kMutedBlueGrey, computer_heading(snapshot, computer));
      const std::vector<std::string>& names = microphones_of(snapshot, computer);
      if (names.empty()) coloured_label(ui, kMutedBlueGrey, "   No microphones found");
      int entry = 0;
      for (const std::string& name : names) {
        // The index tells apart equal names on one computer. As the choice holds only computer and
        // name, such twins are both shown as selected.
        ImGui::PushID(entry++);
        const core::MicrophoneChoice choice{computer, name};
        if (ui.selectable("   " + name, state.edited.microphone == choice)) state.edited.microphone = choice;
        ImGui::PopID();
      }
      ImGui::PopID();
    }
    ui.end_combo();
  }
  ImGui::SameLine();
  ui.begin_disabled(!running);
  if (ui.button("\uE094")) actions.push_back({DictationRequest{DictationRequest::RefreshMicrophones{}}});
  // ImGui reports a disabled item as not hovered unless this flag is given, and the hint should
  // also appear while the button is greyed out.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Look for microphones again");
  ui.end_disabled();
}

// The model belongs on the computer that has the microphone, so changing the microphone can change
// whose state is shown here. The button is offered unless the model is downloading or ready; a
// failed download shows its reason and leaves the button there for another try.
void model_section(Ui& ui, DictationWindowState& state, const DictationSnapshot& snapshot, bool running) {
  const core::MicrophoneComputer target = model_target(state);
  const core::DictationQuality model = state.edited.model;
  ui.label(fmt::format("Speech is recognised on the {}, the computer with the microphone.",
                       computer_label(snapshot, target)));
  const std::optional<core::ModelState> shown = model_state_on(snapshot, target, model);
  bool offered = true;
  if (shown) {
    if (const auto* downloading = std::get_if<core::ModelState::Downloading>(&shown->value)) {
      ImGui::PushStyleColor(ImGuiCol_PlotHistogram, rgb(kAccentOrange));
      // The bar is capped at full, while the text shows the percentage as reported.
      ui.progress_bar("dictation-model-progress", std::min(static_cast<float>(downloading->percent) / 100.0f, 1.0f),
                      fmt::format("Downloading… {}%", downloading->percent));
      ImGui::PopStyleColor();
      // Progress arrives in snapshots without any input; keep the bar moving.
      ui.request_repaint_after(0.5);
      offered = false;
    } else if (std::holds_alternative<core::ModelState::Ready>(shown->value)) {
      coloured_label(ui, kReadyGreen, "\uE184 Ready — works offline");
      offered = false;
    } else if (const auto* failed = std::get_if<core::ModelState::Failed>(&shown->value)) {
      coloured_label(ui, kNoticeAmber, "Download failed: " + failed->reason);
    }
  }
  if (!offered) return;
  // No known state means there is nothing to download to yet, and without a running service no
  // request could be served.
  ui.begin_disabled(!shown || !running);
  if (ui.button(fmt::format("\uE20C  Download ({} MB)", model_size_mb(model)))) {
    // Only records the wish. Storing both values fixes the pair that was offered, so a later
    // change of microphone or accuracy does not alter what the confirmation asks about.
    state.pending_computer = target;
    state.pending_model = model;
  }
  ui.end_disabled();
  if (!shown) small_text(ui, "Connect the other computer to download its model.");
}

void page(Ui& ui, DictationWindowState& state, const DictationSnapshot& snapshot, bool running,
          std::vector<DictationUiAction>& actions) {
  // Zero wraps text at the window's right edge. The setting is a stack entry and must be popped at
  // the end of the page.
  ImGui::PushTextWrapPos(0.0f);
  ui.label(
      "Hold your Dictate key and speak. When you let go, the words are typed where the pointer is, on either computer. "
      "Speech is recognised offline: your voice never leaves the computer with the microphone.");
  if (!running) coloured_label(ui, kNoticeAmber, "Turn Velnor on to see microphones and download the speech model.");

  space(10);
  ui.label("1. Microphone");
  microphone_row(ui, state, snapshot, running, actions);
  small_text(ui,
             "Dictation always uses this microphone. Velnor asks again only if it's unplugged. The first time, macOS "
             "asks permission to use the microphone.");

  space(10);
  ui.label("2. Accuracy");
  if (ui.radio_button("Balanced · 148 MB — fast, good for most languages",
                      state.edited.model == core::DictationQuality::Balanced)) {
    state.edited.model = core::DictationQuality::Balanced;
  }
  if (ui.radio_button("More accurate · 488 MB — best for Chinese, Japanese and Hindi; slower",
                      state.edited.model == core::DictationQuality::Accurate)) {
    state.edited.model = core::DictationQuality::Accurate;
  }

  space(10);
  ui.label("3. Speech model");
  model_section(ui, state, snapshot, running);

  space(10);
  ui.label("4. Dictate key");
  ui.label("Drop");
  ImGui::SameLine();
  coloured_label(ui, kAccentOrange, "\uE326 Dictate");
  ImGui::SameLine();
  ui.label("onto a key in Keyboard shortcuts, then hold it while you speak.");
  if (ui.button("Open Keyboard shortcuts")) {
    // Save goes in before the request to open the shortcuts, so the edits are not lost when this
    // window closes.
    actions.push_back(save_action(state));
    actions.push_back({DictationUiAction::OpenKeyboardShortcuts{}});
    state.open = false;
  }

  space(8);
  small_text(ui,
             "Understands English, Mandarin Chinese, Hindi, Spanish, French, Arabic, German, Japanese — detected "
             "automatically. Press Escape while holding the key to cancel.");
  if (snapshot.last_failure) {
    space(6);
    coloured_label(ui, kNoticeAmber, last_attempt_text(*snapshot.last_failure));
  }
  ImGui::PopTextWrapPos();
}

void main_window(Ui& ui, DictationWindowState& state, const DictationSnapshot& snapshot, bool running,
                 std::vector<DictationUiAction>& actions) {
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const DictationWindowGeometry geometry = dictation_window_geometry({screen.x, screen.y});
  // Centres the window only when it appears, so the user can drag it afterwards. This and the size
  // limits apply to the next window begun and must come before begin_window.
  ImGui::SetNextWindowPos({screen.x * 0.5f, screen.y * 0.5f}, ImGuiCond_Appearing, {0.5f, 0.5f});
  // Equal least and greatest widths fix the width, while the height follows the content up to its
  // limit.
  ImGui::SetNextWindowSizeConstraints({geometry.width, 0}, {geometry.width, geometry.max_height});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(kWindowFill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kWindowPadding, kWindowPadding});
  WindowOptions options;
  options.id = "dictation-settings";
  options.open = &state.open;
  options.fit_content = true;
  const bool shown = ui.begin_window(kTitle, options);
  // Popped right after the window begins, so that the padding and fill do not carry over to
  // windows opened from inside it, and outside the test below, so that the stacks balance even
  // when the content is not shown.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (shown) {
    keep_inside(screen);
    // As high as the page, so a short page does not leave the area empty below it.
    ui.begin_fitted_scroll_area("dictation-page", 0, geometry.max_scroll_height);
    page(ui, state, snapshot, running, actions);
    ui.end_scroll_area();

    ImGui::Separator();
    if (ui.button("Save")) {
      actions.push_back(save_action(state));
      state.open = false;
    }
    ImGui::SameLine();
    // Adds no action, so the caller is told of no change; the edited values stay in the state as
    // they are.
    if (ui.button("Close")) state.open = false;
  }
  // Called even when begin_window returned false, as ImGui requires for its windows.
  ui.end_window();
}

// Needs pending_computer to be set, which show_dictation_settings checks before the call.
void confirmation_window(Ui& ui, DictationWindowState& state, const DictationSnapshot& snapshot,
                         std::vector<DictationUiAction>& actions) {
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({screen.x * 0.5f, screen.y * 0.5f}, ImGuiCond_Appearing, {0.5f, 0.5f});
  ImGui::SetNextWindowSizeConstraints({kConfirmationWidth, 0}, {kConfirmationWidth, FLT_MAX});
  WindowOptions options;
  options.collapsible = false;
  options.fit_content = true;
  // Escape answers as "Not now" does.
  bool dismissed = false;
  options.dismissed = &dismissed;
  if (ui.begin_window(kConfirmationTitle, options)) {
    // Copied out first, because the buttons below clear the pending value.
    const core::MicrophoneComputer computer = *state.pending_computer;
    ImGui::PushTextWrapPos(0.0f);
    ui.label(download_confirmation_text(snapshot, computer, state.pending_model, official_model_repository().host()));
    ImGui::PopTextWrapPos();
    if (ui.button("Download")) {
      // The request names the target as own or peer computer, so the microphone's side is
      // translated here.
      const bool on_peer = computer == core::MicrophoneComputer::Other;
      actions.push_back({DictationRequest{DictationRequest::DownloadModel{on_peer, state.pending_model}}});
      state.pending_computer.reset();
    }
    ImGui::SameLine();
    if (ui.button("Not now")) state.pending_computer.reset();
  }
  ui.end_window();
  // Clearing the pending computer is what closes the confirmation: from the next frame on it is
  // not drawn.
  if (dismissed) state.pending_computer.reset();
}

}  // namespace

// The lower limits keep the window usable on a small screen, even if it then does not fit. A 1280
// by 800 screen gives width 560, height 700 and scroll height 610; a 300 by 250 screen would give
// 244, 150 and 110, which are raised to 260, 200 and 120.
DictationWindowGeometry dictation_window_geometry(Point screen) {
  const float max_height = std::max(screen.y - 100, 200.0f);
  return {std::clamp(screen.x - 56, 260.0f, 560.0f), max_height, std::max(max_height - 90, 120.0f)};
}

std::vector<DictationUiAction> show_dictation_settings(Ui& ui, DictationWindowState& state,
                                                       const DictationSnapshot& snapshot, bool running) {
  std::vector<DictationUiAction> actions;
  if (!state.open) return actions;
  main_window(ui, state, snapshot, running, actions);
  // Tests open again because Save, Close or the shortcuts button may have cleared it during
  // main_window. A click on the download button brings up the confirmation in the same frame.
  if (state.open && state.pending_computer) confirmation_window(ui, state, snapshot, actions);
  return actions;
}

}  // namespace brindlepot::app
