#include "windows/windows_adapter.h"

#include <windows.h>

#include "platform/crossing_overlay.h"
#include "platform/dictation_hud.h"
#include "windows/capture_backend.h"
#include "windows/crossing_overlay_window.h"
#include "windows/desktop_queries.h"
#include "windows/hud_window.h"
#include "windows/windows_injector.h"

namespace brindlepot::windows {

WindowsAdapter::WindowsAdapter(bool crossing_effect_enabled, core::ThreadSpawner spawn_thread)
    : crossing_effect_enabled_(crossing_effect_enabled),
      spawn_thread_(std::move(spawn_thread)),
      capture_(process_capture_state(), process_capture_stats(), spawn_thread_, system_capture_desktop()),
      injector_(make_windows_injector()) {
  // Positions and sizes are physical pixels from here on. A second adapter's call fails because
  // the awareness is already set (and Wine refuses version 2 outright); neither matters.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

std::vector<platform::PermissionStatus> WindowsAdapter::permissions() { return probe_hook_permission(); }

std::shared_ptr<platform::CrossingOverlay> WindowsAdapter::create_crossing_overlay() {
  if (crossing_effect_enabled_) {
    auto sender = spawn_crossing_overlay(spawn_thread_);
    if (sender) return std::make_shared<WindowsCrossingOverlay>(std::move(*sender));
  }
  return std::make_shared<platform::NullCrossingOverlay>();
}

std::shared_ptr<platform::DictationHud> WindowsAdapter::create_dictation_hud() {
  auto sender = spawn_hud_window("velnor-dictation-hud", spawn_thread_);
  if (sender) return std::make_shared<WindowsDictationHud>(std::move(*sender));
  return std::make_shared<platform::NullDictationHud>();
}

std::shared_ptr<platform::CaptureStats> WindowsAdapter::capture_stats() { return process_capture_stats(); }

}  // namespace brindlepot::windows
