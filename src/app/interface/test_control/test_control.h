#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/interface/kit/ui_input.h"
#include "app/interface/test_control/control_request.h"
#include "core/base/channel.h"
#include "platform/platform_test_control.h"

namespace brindlepot::app {

struct DesktopApp;
class Ui;
class WindowFrame;

// The interface thread's half of the test-control endpoint. At the start of each frame it takes
// the lines the server thread queued and answers them from the application state, the facade's
// last frame and the platform. Widget actions play their input one step a frame (through
// before_toolkit_frame) and are answered once the frame after their last step has begun, so the
// answer follows what the action did; later commands wait until then.
class TestControl {
 public:
  // Repaint soon while input is being played.
  static constexpr std::chrono::milliseconds kStepInterval{16};
  // How many frames a chosen item may take to appear in an opened combo box.
  static constexpr int kItemFrames = 30;

  TestControl(core::Receiver<std::string> requests, core::Sender<std::string> answers,
              std::shared_ptr<platform::PlatformTestControl> platform);

  // Plays the next input step, before the toolkit's frame begins.
  void before_toolkit_frame();
  // `facade` is the drawing step's facade as its last frame left it (none when it has none).
  void at_frame_start(DesktopApp& app, const Ui* facade, WindowFrame& frame);

 private:
  struct Pending {
    nlohmann::json id{};
    // Choose: the item to click once the combo box is open, and the frames left to find it.
    std::optional<std::string> item{};
    std::string window{};
    int frames_left = 0;
    std::optional<Rect> item_rect{};
  };

  void handle(const std::string& line, DesktopApp& app, const Ui* facade, WindowFrame& frame);
  void answer(std::string line);
  // False when the pending action still waits for its input to be played.
  bool settle_pending(const Ui* facade);
  void start_steps(nlohmann::json id, std::vector<UiInputStep> steps);

  core::Receiver<std::string> requests_;
  core::Sender<std::string> answers_;
  std::shared_ptr<platform::PlatformTestControl> platform_;
  std::deque<UiInputStep> steps_;
  std::optional<Pending> pending_;
  std::uint64_t frame_number_ = 0;
  std::uint64_t last_step_frame_ = 0;
};

}  // namespace brindlepot::app
