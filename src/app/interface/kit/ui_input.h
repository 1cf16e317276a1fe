#pragma once

// Input played into the toolkit as a user's would arrive, one step before each frame: how the
// headless test harness and the test-control endpoint act on recorded widgets.
#include <optional>
#include <string_view>
#include <vector>

#include "app/interface/kit/paint.h"

namespace brindlepot::app {

// A key of the toolkit's key map (ImGuiKey_…) going down or up, with Ctrl and Shift held or not.
struct UiKey {
  int key = 0;
  bool down = false;
  bool ctrl = false;
  bool shift = false;
};

struct UiInputStep {
  // Where the pointer stands and whether the left button is down; none leaves both as they are.
  std::optional<Point> pointer{};
  bool pressed = false;
  std::optional<char32_t> character{};
  std::optional<UiKey> key{};
};

Point centre_of(const Rect& rect);

// Onto `at`, press, release: three frames.
std::vector<UiInputStep> click_steps(Point at);

// Ctrl+A down, then up: selects the whole text of the active field. Needs a key map (the window
// system's, or the test harness's); without one the steps do nothing.
std::vector<UiInputStep> select_all_steps();

// One character a frame; none when `text` is not UTF-8.
std::optional<std::vector<UiInputStep>> typing_steps(std::string_view text);

// Hands the step to the current toolkit context; call it before the frame begins (after the
// window system's back-end has read the real mouse, which it replaces).
void play_input_step(const UiInputStep& step);

}  // namespace brindlepot::app
