#include "app/interface/keyboard_editor/key_learning.h"

#include <fmt/format.h>
#include <imgui.h>

#include <optional>

#include "app/interface/keyboard_editor/action_table.h"
#include "app/interface/keyboard_editor/editor_painting.h"
#include "app/interface/keyboard_editor/keyboard_editor.h"
#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr char32_t kLiveTestGlyph = 0xE2D8;

bool is_function_key(core::KeyCode key) {
  return key.variant() >= core::KeyCode::F1 && key.variant() <= core::KeyCode::F12;
}

}  // namespace

std::string live_test_text(const core::KeyboardProfile& profile, core::KeyCode key) {
  if (key.is_unknown()) {
    return fmt::format(
        "Unrecognized key (code {}) — Velnor can't use this key yet. Note the code so support can add it.",
        key.raw_code());
  }
  std::string position;
  for (std::size_t slot = 0; slot < profile.slots.size(); ++slot) {
    if (profile.slots[slot].trigger.variant() == key.variant()) {
      position = fmt::format(" (F{} position)", slot + 1);
      break;
    }
  }
  std::string outcome;
  if (const auto action = profile.action_for_key(key, 0)) {
    outcome = fmt::format("{} on whichever screen has the pointer", action_name(action));
  } else if (const auto usual = profile.action_for_key_event(key, 0)) {
    outcome = fmt::format("its usual action here, {} on the other computer", action_name(usual));
  } else if (is_function_key(key)) {
    outcome = "a normal F-key on both computers";
  } else {
    outcome = "its usual action here, nothing on the other computer";
  }
  return fmt::format("{}{}: {}", core::key_label(key), position, outcome);
}

void learning_rows(Ui& ui, KeyboardEditor& editor, bool runtime_present) {
  if (editor.learning) {
    const std::size_t slot = *editor.learning;
    ui.styled_text(fmt::format("Press the key in the F{} position — key {} of 12. Its usual action is paused while "
                               "Velnor listens.",
                               slot + 1, slot + 1),
                   coloured_text(kEditorBlue));
    if (ui.button("Skip this key")) editor.skip_learning_key();
    ui.tooltip_on_hover("For keys that switch devices or control the keyboard itself.");
    ImGui::SameLine();
    if (ui.button("Stop")) editor.learning.reset();
    return;
  }
  ui.begin_disabled(!runtime_present || editor.editing_other);
  const bool start = ui.button(glyph_text(kLiveTestGlyph) + "  Detect my keys");
  ui.end_disabled();
  if (start) editor.start_learning();
  if (editor.editing_other) {
    ImGui::SameLine();
    ui.label(
        fmt::format("Key detection works in Velnor on the {}, where this keyboard is plugged in.", editor.other_label));
  } else if (!runtime_present) {
    ImGui::SameLine();
    ui.styled_text("Turn on Velnor and grant its permissions to detect keys.", kSmallText);
  }
}

void selected_key_row(Ui& ui, KeyboardEditor& editor, bool runtime_present, core::Instant now) {
  const std::size_t slot = editor.selected;
  core::KeySlot& current = editor.working.slots[slot];
  if (ui.begin_combo("keyboard-trigger", core::key_label(current.trigger), 200)) {
    for (const core::KeyCode::Variant choice : kTriggerChoices) {
      const core::KeyCode key(choice);
      // Only this slot changes: a duplicate that arises is the validation's to report.
      if (ui.selectable(core::key_label(key), key == current.trigger) && key != current.trigger) current.trigger = key;
    }
    ui.end_combo();
  }
  ImGui::SameLine();
  if (ui.button("Clear slot")) editor.clear_action(slot);
  ImGui::SameLine();
  ui.begin_disabled(!runtime_present || editor.learning.has_value() || editor.editing_other);
  const bool detect = ui.button("Detect this key");
  ui.end_disabled();
  if (detect) editor.start_detection(now);

  if (editor.detect_until) {
    if (now < *editor.detect_until) {
      ui.label(fmt::format("Press the key in the F{} position now. Listening for 10 seconds…", slot + 1));
      ui.request_repaint_after(0.25);
    } else {
      editor.detect_until.reset();
      ui.label("No supported key detected. Try Fn with the key, or choose its name above.");
    }
  }
}

void live_test(Ui& ui, const KeyboardEditor& editor) {
  if (!editor.last_key) {
    ui.styled_text("Live test: press any top-row key to see what Velnor receives.", kSmallText);
    return;
  }
  const std::string heading = glyph_text(kLiveTestGlyph) + " Live test";
  ui.styled_text(heading, coloured_text(editor.last_key->is_unknown() ? kEditorAmber : kEditorBlue));
  ImGui::SameLine();
  ui.label(live_test_text(editor.working, *editor.last_key));
}

}  // namespace brindlepot::app
