#pragma once

#include <cstdint>

#include "app/runtime/desktop_runtime.h"

namespace brindlepot::test {

// Reaches a runtime's inner state, for tests that check what a tick would start from without
// running one: the captured input waiting for it, the clipboard poll period, the callback count
// the first stall check compares against.
struct DesktopRuntimePeer {
  static core::Receiver<app::CapturedInput>& capture_events(app::DesktopRuntime& runtime) {
    return runtime.capture_events_;
  }
  static core::Duration clipboard_poll_interval(const app::DesktopRuntime& runtime) {
    return runtime.clipboard_poll_interval_;
  }
  static std::uint64_t last_capture_callbacks(const app::DesktopRuntime& runtime) {
    return runtime.last_capture_callbacks_;
  }
};

}  // namespace brindlepot::test
