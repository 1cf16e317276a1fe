// What one headless frame of the main window's pages costs: the page frame (glows and scroll
// area) around the home page, and around the settings page at its first section. Animations
// repaint every 33 ms, so a frame must stay well below that.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>

#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/pages/page_frame.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "support/ui_harness.h"

namespace {

using namespace brindlepot;

class IdleFrame final : public app::WindowFrame {
 public:
  bool close_requested() const override { return false; }
  void send(app::ViewportCommand) override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
};

void run_page(benchmark::State& state, std::uint8_t section) {
  app::DesktopApp desktop;
  desktop.agreement_accepted = true;
  desktop.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  desktop.settings_section = section;
  IdleFrame frame;
  test::UiHarness harness(
      [&](app::Ui& ui) {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({820, 720});
        ui.begin_window("Velnor");
        app::draw_page_frame(desktop, ui, frame);
        ui.end_window();
      },
      {.display_size = {820, 720}, .frame_time_s = 1.0f / 30.0f, .interface_fonts = true});
  harness.frame(2);
  for (auto _ : state) harness.frame();
}

void BM_HomePageFrame(benchmark::State& state) { run_page(state, app::kNoSettingsSection); }
BENCHMARK(BM_HomePageFrame)->Unit(benchmark::kMicrosecond);

void BM_SettingsPageFrame(benchmark::State& state) {
  run_page(state, app::stored_byte(app::SettingsSection::Screens));
}
BENCHMARK(BM_SettingsPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
