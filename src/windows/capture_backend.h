#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/capture_event.h"
#include "platform/capture_sink.h"
#include "platform/capture_stats.h"
#include "platform/hooks/capture_state.h"

// What the Win32 capture keeps once per process. Made on first use and never destroyed: hook
// threads and the power-notification thread may outlive any adapter.
namespace brindlepot::windows {

using platform::kImpLogTarget;

// The capture state the hooks, the watchdog, the capture operations and the injector share, over
// the system clock. The pressed and intercepted key sets come with it.
platform::CaptureState& process_capture_state();
// The counters the adapter hands out through capture_stats().
const std::shared_ptr<platform::CaptureStats>& process_capture_stats();

// Beside the capture state, what only the Win32 hooks need.
struct HookRecord {
  // Held only to replace the sink or to take a reference to it.
  std::mutex sink_mutex;
  std::shared_ptr<platform::CaptureSink> sink;
  // The current low-level keyboard hook; replaced when Windows removed it and it was restored.
  std::atomic<HHOOK> keyboard_hook{nullptr};
  // The last restore of the keyboard hook failed (its warning is given once until one succeeds).
  std::atomic<bool> hook_restore_failed{false};
};

HookRecord& hook_record();

// Replaces the sink (none to let go of it); the previous one is released outside the lock.
void replace_capture_sink(std::shared_ptr<platform::CaptureSink> sink);
// The one way events reach the sink: a reference is taken under the lock and the event delivered
// after releasing it, so the hooks never wait on the runtime. Dropped when there is no sink.
void push_capture_event(platform::CaptureEvent event);

}  // namespace brindlepot::windows
