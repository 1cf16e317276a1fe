#pragma once

// Runs the interface headless: its own ImGui context (made current only around its frames, so
// never use two harnesses on two threads), a display size, a frame time, a built font atlas and
// the window's keyboard navigation (with a key map of its own, since no window system gives one);
// each frame is NewFrame → draw → Render without a renderer. The interface clock is the
// toolkit's time, advanced by the frame time set here. Tests find recorded widgets by window and
// label and act on them through io.MousePos, io.MouseDown and io.AddInputCharacter on the
// frames that follow.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/paint.h"
#include "app/interface/kit/ui.h"
#include "app/interface/kit/ui_input.h"

struct ImGuiContext;

namespace brindlepot::test {

class UiHarness {
 public:
  using Draw = std::function<void(app::Ui&)>;

  struct Options {
    app::Point display_size{820, 720};
    float frame_time_s = 1.0f / 60.0f;
    // Bake the interface's own fonts (slower) instead of the toolkit's default font.
    bool interface_fonts = false;
    // Runs before each frame begins, with the harness's context current and the last frame's
    // record still in place: where a window's before-frame and logic hooks would run.
    std::function<void()> before_frame{};
  };

  explicit UiHarness(Draw draw);
  UiHarness(Draw draw, Options options);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  void set_frame_time(float seconds) { options_.frame_time_s = seconds; }
  // The window system's display changing size, as when the window is resized.
  void set_display_size(app::Point size) { options_.display_size = size; }
  // The interface clock: the toolkit's time after the frames run so far.
  double time() const;

  // Runs `count` frames with the input as it stands.
  void frame(int count = 1);
  // The widgets recorded by the last frame.
  const std::vector<app::WidgetRecord>& widgets() const { return ui_.widgets(); }
  // The facade as the last frame left it (its repaint request, …).
  const app::Ui& ui() const { return ui_; }
  // Moves the pointer without pressing, for hover tests; takes effect on the next frame.
  void hover(app::Point at) { set_pointer(at, false); }
  // The widget of that window and label in the last frame; fails the test when there is none.
  const app::WidgetRecord& find(std::string_view window, std::string_view label) const;
  bool has(std::string_view window, std::string_view label) const;

  // Moves the pointer onto the widget, presses and releases the left button over three frames.
  void click(std::string_view window, std::string_view label);
  // Moves the pointer to `at`, presses and releases the left button over three frames.
  void click_at(app::Point at);
  // Presses and releases a key of the toolkit's key map (ImGuiKey_…), a frame each.
  void press(int key, bool shift = false);
  // Clicks the field, then types `text` one character a frame.
  void type_into(std::string_view window, std::string_view label, std::string_view text);
  // Turns the mouse wheel by `lines` (negative scrolls down) with the pointer at `at`, then lets a
  // second frame draw the result.
  void wheel(app::Point at, float lines);
  // Presses on one widget, moves to the other in steps and releases there.
  void drag(std::string_view window, std::string_view from, std::string_view to);
  // The same between two points.
  void drag_between(app::Point start, app::Point end);

 private:
  void set_pointer(app::Point at, bool down);
  void play(const app::UiInputStep& step);

  Draw draw_;
  Options options_;
  ImGuiContext* context_ = nullptr;
  std::optional<app::InterfaceFonts> fonts_;
  app::Ui ui_;
};

// A harness whose one window "w" fills a display of `display` points from the top left, with its
// body in a column exactly `width` points wide.
UiHarness column_harness(float width, std::function<void(app::Ui&)> body, app::Point display = {1400, 700});

}  // namespace brindlepot::test
