#pragma once

#include "platform/capture_event.h"

namespace brindlepot::platform {

// Receives captured local input. Called on the capture back-end's hook thread (and, for
// SystemSuspending, the system's power-notification thread): deliver must return at once and
// never block, because the system removes a hook that answers too slowly.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  virtual void deliver(CaptureEvent event) = 0;
};

}  // namespace brindlepot::platform
