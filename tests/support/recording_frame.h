#pragma once

// A window frame for interface tests: keeps what the hooks asked of the window, in order.
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "app/interface/kit/window_shell.h"

namespace brindlepot::test {

class RecordingFrame final : public app::WindowFrame {
 public:
  bool close_requested() const override { return close; }
  void send(app::ViewportCommand command) override { commands.push_back(command); }
  void request_repaint_after(std::chrono::milliseconds delay) override { repaints.push_back(delay); }

  std::vector<app::ViewportCommand::Kind> kinds() const {
    std::vector<app::ViewportCommand::Kind> out;
    for (const app::ViewportCommand& command : commands) out.push_back(command.kind);
    return out;
  }
  // The earliest repaint asked for, as the window shell would wait for it.
  std::optional<std::chrono::milliseconds> next_repaint() const {
    if (repaints.empty()) return std::nullopt;
    return *std::ranges::min_element(repaints);
  }
  void clear() {
    commands.clear();
    repaints.clear();
  }

  // What close_requested answers: the user asked to close the window this frame.
  bool close = false;
  std::vector<app::ViewportCommand> commands;
  std::vector<std::chrono::milliseconds> repaints;
};

}  // namespace brindlepot::test
