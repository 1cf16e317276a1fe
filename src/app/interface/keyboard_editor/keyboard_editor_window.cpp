#include "app/interface/keyboard_editor/keyboard_editor.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "app/interface/keyboard_editor/action_palette.h"
#include "app/interface/keyboard_editor/action_table.h"
#include "app/interface/keyboard_editor/editor_painting.h"
#include "app/interface/keyboard_editor/function_key_panorama.h"
#include "app/interface/keyboard_editor/key_learning.h"
#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr float kScreenInset = 12;
constexpr float kWindowMargin = 16;

void gap(float points) {
  ImGui::Dummy({0, points});
}

// The page inside the window's scroll area, sections 1 to 4.
void editor_page(Ui& ui, KeyboardEditor& editor, bool runtime_present, core::Instant now) {
  ui.styled_text("1. Choose which keyboard to set up", kHeadingText);
  bool show_other = editor.editing_other;
  if (ui.radio_button(fmt::format("The keyboard plugged into this {}", editor.this_label), !show_other))
    show_other = false;
  if (ui.radio_button(fmt::format("The keyboard plugged into the {}", editor.other_label), show_other))
    show_other = true;
  editor.switch_keyboard(show_other);

  if (editor.editing_other && !editor.other_profile) {
    ui.styled_text(fmt::format("Connect the {} to edit its keyboard from here. Each keyboard keeps its own shortcuts.",
                               editor.other_label),
                   TextStyle());
    return;
  }
  if (editor.editing_other) {
    ui.styled_text(fmt::format("Editing the {} keyboard. Saving sends these shortcuts to the {}.", editor.other_label,
                               editor.other_label),
                   coloured_text(kEditorBlue));
  }
  gap(12);
  ui.styled_text(
      "Your shortcuts work the same on both computers: a key does its assigned action on whichever screen the pointer "
      "is on. Combinations with Shift, Control, Option/Alt or Command are never changed. Letters, number keys and Fn / "
      "Fn Lock stay unchanged.",
      TextStyle());
  ui.checkbox("Use my custom shortcuts", editor.working.enabled);
  gap(12);

  ui.styled_text("2. Teach Velnor your top row", kHeadingText);
  ui.styled_text(
      "Many keyboards send brightness, Mission Control or media keys from the top row instead of F1–F12. Press each "
      "key "
      "once so your shortcuts follow the key, whatever it sends.",
      TextStyle());
  gap(4);
  learning_rows(ui, editor, runtime_present);
  if (editor.status) ui.styled_text(*editor.status, coloured_text(kEditorMint));

  gap(8);
  ui.styled_text("3. Drop an action on each key", kHeadingText);
  ui.styled_text("Drag an action onto a key, or select a key and click an action. Unassigned keys stay unchanged.",
                 TextStyle());
  const float page_width = ImGui::GetContentRegionAvail().x;
  const float scrollbar = ImGui::GetStyle().ScrollbarSize;
  ImGui::BeginChild("function-key-panorama", {0, kPanoramaHeight + scrollbar + 2 * ImGui::GetStyle().WindowPadding.y},
                    false, ImGuiWindowFlags_HorizontalScrollbar);
  function_key_panorama(ui, editor);
  ImGui::EndChild();
  if (page_width < kPanoramaMinWidth) ui.styled_text("Scroll sideways to see all 12 function keys.", kSmallText);
  ui.styled_text(
      "Mint outline: assigned · Blue underline: selected · Dot: learned from your keyboard · Save below to apply.",
      kSmallText);
  gap(10);
  const Rect palette = action_palette(ui, editor);
  drop_to_clear(ui, editor, palette);
  gap(6);

  const core::KeySlot& slot = editor.working.slots[editor.selected];
  ui.styled_text(fmt::format("F{} · {} · listens for {}", editor.selected + 1, action_name(slot.action),
                             core::key_label(slot.trigger)),
                 TextStyle());
  selected_key_row(ui, editor, runtime_present, now);
  if (!editor.editing_other) live_test(ui, editor);
  ui.styled_text(
      "Brightness depends on the display. Task View becomes Mission Control on Mac; Quick settings opens "
      "Control Center. App launcher opens Start on Windows or Apps / Launchpad on supported macOS versions. "
      "Keys that switch devices or control the keyboard's own lights never reach Velnor — skip them.",
      kSmallText);
  gap(12);
  ui.styled_text("4. Save, then try it across the edge", kHeadingText);
  ui.styled_text(
      "Start with volume or play/pause. Press your assigned key with the pointer on this screen, then move it to the "
      "other screen and press it again: only the computer under the pointer should respond, and both should do the "
      "same thing. Media apps and custom OS shortcuts can affect the result.",
      TextStyle());
}

}  // namespace

EditorWindowSize editor_window_size(float screen_width, float screen_height) {
  EditorWindowSize size;
  size.max_height = std::max(screen_height - 100, 180.0f);
  size.width = std::clamp(screen_width - 56, 260.0f, 650.0f);
  size.page_height = std::max(size.max_height - 100, 100.0f);
  return size;
}

std::optional<EditorSave> KeyboardEditor::show_window(Ui& ui, bool runtime_present, core::Instant now) {
  if (!open) return std::nullopt;
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const EditorWindowSize size = editor_window_size(screen.x, screen.y);
  ImGui::SetNextWindowPos({(screen.x - size.width) / 2, 36}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({size.width, size.max_height}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints({260, 0}, {size.width, size.max_height});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(15, 27, 39, 255));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kWindowMargin, kWindowMargin});

  bool still_open = true;
  bool close_requested = false;
  std::optional<EditorSave> result;
  WindowOptions options;
  options.id = "keyboard-setup";
  options.open = &still_open;
  if (ui.begin_window("Make your keyboard feel at home", options)) {
    // Kept inside the screen less a margin, wherever the user dragged it.
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 extent = ImGui::GetWindowSize();
    const float x = std::max(kScreenInset, std::min(at.x, screen.x - kScreenInset - extent.x));
    const float y = std::max(kScreenInset, std::min(at.y, screen.y - kScreenInset - extent.y));
    if (x != at.x || y != at.y) ImGui::SetWindowPos({x, y});

    const auto valid = working.validate();
    // The row of buttons (and the validation line) keeps its room below the page, so a short
    // window never pushes it out of sight.
    const float footer = ImGui::GetFrameHeightWithSpacing() * (valid ? 1.0f : 2.0f) + ImGui::GetStyle().ItemSpacing.y;
    ui.begin_scroll_area("keyboard-page",
                         {0, std::min(size.page_height, std::max(ImGui::GetContentRegionAvail().y - footer, 100.0f))});
    editor_page(ui, *this, runtime_present, now);
    ui.end_scroll_area();
    ImGui::Separator();
    if (!valid) {
      ui.styled_text(valid.error().message(), coloured_text(kEditorAmber));
    }
    ui.begin_disabled(!can_save());
    if (ui.button("Save shortcuts")) {
      result = EditorSave{editing_other ? KeyboardTarget::OtherComputer : KeyboardTarget::ThisComputer, working};
    }
    ui.end_disabled();
    ImGui::SameLine();
    if (ui.button("Use defaults")) use_defaults();
    ImGui::SameLine();
    if (ui.button("Set up later")) close_requested = true;
  }
  ui.end_window();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();

  open = still_open && !close_requested && !result;
  if (!open) {
    detect_until.reset();
    learning.reset();
  }
  return result;
}

}  // namespace brindlepot::app
