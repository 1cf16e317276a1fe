#pragma once

namespace brindlepot::app {

// What the user has already tried in the interface's test drive. Set by the engine, cleared
// together only by the runtime's test-drive reset.
struct TestDriveProgress {
  bool crossed_over = false;
  bool came_back = false;
  bool clicked_across = false;
  bool backspace_held = false;
  bool clipboard_shared = false;
  // The user kept pushing against the edge that is not shared: the arrangement may be the wrong
  // way round.
  bool pushed_opposite_edge = false;

  bool operator==(const TestDriveProgress&) const = default;
};

}  // namespace brindlepot::app
