#include "ui_harness.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/ui_input.h"

namespace brindlepot::test {
namespace {

// Makes the harness's context current for its lifetime and puts the previous one back.
class CurrentContext {
 public:
  explicit CurrentContext(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~CurrentContext() { ImGui::SetCurrentContext(previous_); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  ImGuiContext* previous_;
};

}  // namespace

UiHarness::UiHarness(Draw draw) : UiHarness(std::move(draw), Options{}) {}

UiHarness::UiHarness(Draw draw, Options options) : draw_(std::move(draw)), options_(options) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini left behind
  io.LogFilename = nullptr;
  // As the window shell sets it up; keys are their own indices in KeysDown.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
  if (options_.interface_fonts) {
    fonts_ = app::InterfaceFonts::bake(*io.Fonts, 1.0f);
    ui_.set_fonts(&*fonts_);
  } else {
    io.Fonts->AddFontDefault();
    io.Fonts->Build();
  }
  ImGui::SetCurrentContext(previous);
}

UiHarness::~UiHarness() { ImGui::DestroyContext(context_); }

double UiHarness::time() const {
  CurrentContext current(context_);
  return ImGui::GetTime();
}

void UiHarness::frame(int count) {
  CurrentContext current(context_);
  for (int i = 0; i < count; ++i) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {options_.display_size.x, options_.display_size.y};
    io.DeltaTime = options_.frame_time_s;
    if (options_.before_frame) options_.before_frame();
    ImGui::NewFrame();
    ui_.begin_frame();
    draw_(ui_);
    ImGui::Render();
  }
}

bool UiHarness::has(std::string_view window, std::string_view label) const {
  for (const app::WidgetRecord& widget : ui_.widgets()) {
    if (widget.window == window && widget.label == label) return true;
  }
  return false;
}

const app::WidgetRecord& UiHarness::find(std::string_view window, std::string_view label) const {
  for (const app::WidgetRecord& widget : ui_.widgets()) {
    if (widget.window == window && widget.label == label) return widget;
  }
  ADD_FAILURE() << "no widget \"" << label << "\" in window \"" << window << "\"";
  static const app::WidgetRecord kNone{};
  return kNone;
}

void UiHarness::set_pointer(app::Point at, bool down) { play({.pointer = at, .pressed = down}); }

void UiHarness::play(const app::UiInputStep& step) {
  CurrentContext current(context_);
  app::play_input_step(step);
}

void UiHarness::click(std::string_view window, std::string_view label) {
  click_at(app::centre_of(find(window, label).rect));
}

void UiHarness::click_at(app::Point at) {
  for (const app::UiInputStep& step : app::click_steps(at)) {
    play(step);
    frame();
  }
}

void UiHarness::press(int key, bool shift) {
  play({.key = app::UiKey{.key = key, .down = true, .shift = shift}});
  frame();
  play({.key = app::UiKey{.key = key, .down = false, .shift = false}});
  frame();
}

void UiHarness::type_into(std::string_view window, std::string_view label, std::string_view text) {
  const auto steps = app::typing_steps(text);
  ASSERT_TRUE(steps) << "not UTF-8: " << text;
  click(window, label);
  for (const app::UiInputStep& step : *steps) {
    play(step);
    frame();
  }
}

void UiHarness::wheel(app::Point at, float lines) {
  set_pointer(at, false);
  frame();
  {
    CurrentContext current(context_);
    ImGui::GetIO().MouseWheel = lines;
  }
  frame(2);
}

void UiHarness::drag(std::string_view window, std::string_view from, std::string_view to) {
  drag_between(app::centre_of(find(window, from).rect), app::centre_of(find(window, to).rect));
}

void UiHarness::drag_between(app::Point start, app::Point end) {
  set_pointer(start, false);
  frame();
  set_pointer(start, true);
  frame();
  constexpr int kSteps = 8;  // past the toolkit's drag threshold within the first steps
  for (int step = 1; step <= kSteps; ++step) {
    const float t = static_cast<float>(step) / kSteps;
    set_pointer({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t}, true);
    frame();
  }
  set_pointer(end, false);
  frame();
  frame();
}

UiHarness column_harness(float width, std::function<void(app::Ui&)> body, app::Point display) {
  UiHarness::Options options;
  options.display_size = display;
  return UiHarness(
      [width, display, body = std::move(body)](app::Ui& ui) {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({display.x, display.y});
        ui.begin_window("w");
        ui.begin_column(width);
        body(ui);
        ui.end_column();
        ui.end_window();
      },
      options);
}

}  // namespace brindlepot::test
