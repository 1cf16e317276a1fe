/*
 * Builds clicks, select-all and typing as lists of small input steps, and writes one step at a
 * time into the toolkit's input state for its next frame to read.
 */
#include "app/interface/kit/ui_input.h"

#include <imgui.h>

#include "core/base/utf8.h"

namespace brindlepot::app {

Point centre_of(const Rect& rect) {
  return {(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2};
}

// Each step needs its own toolkit frame: a press and release set before the same frame would
// cancel out unseen.
std::vector<UiInputStep> click_steps(Point at) {
  return {UiInputStep{.pointer = at, .pressed = false}, UiInputStep{.pointer = at, .pressed = true},
          UiInputStep{.pointer = at, .pressed = false}};
}

// The release also lifts Ctrl, which would otherwise stay held for the steps after it.
std::vector<UiInputStep> select_all_steps() {
  return {UiInputStep{.key = UiKey{.key = ImGuiKey_A, .down = true, .ctrl = true}},
          UiInputStep{.key = UiKey{.key = ImGuiKey_A, .down = false, .ctrl = false}}};
}

// One malformed sequence rejects the whole text; empty text gives an empty list.
std::optional<std::vector<UiInputStep>> typing_steps(std::string_view text) {
  std::vector<UiInputStep> steps;
  while (!text.empty()) {
    const core::Utf8Step step = core::decode_utf8_step(text);
    if (!step.valid) return std::nullopt;
    steps.push_back(UiInputStep{.character = static_cast<char32_t>(step.code_point)});
    text.remove_prefix(step.length);
  }
  return steps;
}

void play_input_step(const UiInputStep& step) {
  ImGuiIO& io = ImGui::GetIO();
  if (step.pointer) {
    io.MousePos = {step.pointer->x, step.pointer->y};
    io.MouseDown[0] = step.pressed;
  }
  if (step.character) io.AddInputCharacter(static_cast<unsigned int>(*step.character));
  if (step.key && step.key->key >= 0 && step.key->key < ImGuiKey_COUNT) {
    const int native = io.KeyMap[step.key->key];
    // A key the toolkit has no mapping for is skipped, modifiers included.
    if (native >= 0 && native < IM_ARRAYSIZE(io.KeysDown)) {
      io.KeysDown[native] = step.key->down;
      io.KeyCtrl = step.key->ctrl;
      io.KeyShift = step.key->shift;
    }
  }
}

}  // namespace brindlepot::app
