#pragma once

// A window frame for interface tests: it keeps what the application asked of the window.
#include <chrono>
#include <vector>

#include "app/interface/window_shell.h"

namespace brindlepot::test {

class RecordingFrame final : public app::WindowFrame {
 public:
  bool close_requested() const override { return close; }
  void send(app::ViewportCommand command) override { commands.push_back(command.kind); }
  void request_repaint_after(std::chrono::milliseconds delay) override { repaints.push_back(delay); }

  bool close = false;
  std::vector<app::ViewportCommand::Kind> commands;
  std::vector<std::chrono::milliseconds> repaints;
};

}  // namespace brindlepot::test
