#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/capture_stats.h"
#include "platform/clipboard_access.h"
#include "platform/crossing_overlay.h"
#include "platform/dictation_hud.h"
#include "platform/input_capture.h"
#include "platform/input_injector.h"
#include "platform/permission_status.h"

namespace brindlepot::platform {

// The platform back-end as one object, owned by one thread. The capture, injector and clipboard
// views are borrowed and live as long as the adapter; the shared handles keep their own state
// alive and may outlive it.
class PlatformAdapter {
 public:
  virtual ~PlatformAdapter() = default;

  // "windows" on Windows, "mock" for the stand-in.
  virtual std::string_view name() const = 0;
  virtual bool is_macos() const = 0;
  virtual std::vector<PermissionStatus> permissions() = 0;
  virtual InputCapture& capture() = 0;
  virtual InputInjector& injector() = 0;
  // Another counted handle of the same injector, for another thread.
  virtual std::shared_ptr<InputInjector> shared_injector() = 0;
  virtual ClipboardAccess& clipboard() = 0;
  virtual std::shared_ptr<CrossingOverlay> create_crossing_overlay() = 0;
  virtual std::shared_ptr<DictationHud> create_dictation_hud() = 0;
  // The capture and injection counters this back-end keeps: one process-wide block on Windows,
  // one block per mock adapter. The engine adds its peer_input_received here.
  virtual std::shared_ptr<CaptureStats> capture_stats() = 0;
};

}  // namespace brindlepot::platform
