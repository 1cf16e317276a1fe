// The main window's shell on Windows (under Wine): bringing the window back from the tray keeps
// the size the user gave it.
#include "app/interface/kit/window_shell.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/base/clock.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameLimit = 600;

// Maximises its window, waits for the window system to show it so, sends what opening the window
// from the tray sends, and records whether the window was still maximised a few frames later.
class ReopenFromTray final : public WindowApp {
 public:
  explicit ReopenFromTray(std::optional<bool>& maximised_after) : maximised_after_(maximised_after) {}

  void logic(WindowFrame& frame) override {
    GLFWwindow* window = glfwGetCurrentContext();
    const bool maximised = glfwGetWindowAttrib(window, GLFW_MAXIMIZED) == GLFW_TRUE;
    ++frames_;
    frame.request_repaint_after(10ms);
    if (frames_ == 1) glfwMaximizeWindow(window);
    if (!reopened_at_ && maximised) {
      frame.send(ViewportCommand::visible(true));
      frame.send(ViewportCommand::minimized(false));
      frame.send(ViewportCommand::focus());
      reopened_at_ = frames_;
    }
    if ((reopened_at_ && frames_ >= *reopened_at_ + 5) || frames_ >= kFrameLimit) {
      if (reopened_at_) maximised_after_ = maximised;
      frame.send(ViewportCommand::close());
    }
  }
  void draw(WindowFrame&) override {}

 private:
  std::optional<bool>& maximised_after_;
  int frames_ = 0;
  std::optional<int> reopened_at_;
};

TEST(WindowShell, ReopeningFromTheTrayKeepsAMaximisedWindowMaximised) {
  std::optional<bool> maximised_after;
  MainWindowOptions options;
  options.title = "window shell test";
  options.app_id = "com.brindlepot.WindowShellTest";
  const auto ran = run_window(
      options, [&](WindowContext&) { return std::make_unique<ReopenFromTray>(maximised_after); }, std::nullopt,
      core::system_clock());
  ASSERT_TRUE(ran) << ran.error().message();
  ASSERT_TRUE(maximised_after.has_value()) << "the window never showed as maximised";
  EXPECT_TRUE(*maximised_after);
}

}  // namespace
}  // namespace brindlepot::app
