#pragma once

#include "platform/overlay_frame.h"

namespace brindlepot::platform {

// The crossing ribbon's window. show_frame copies the frame and never waits for drawing.
class CrossingOverlay {
 public:
  virtual ~CrossingOverlay() = default;
  virtual void show_frame(const OverlayFrame& frame) = 0;
  virtual void hide() = 0;
};

// Stands in wherever the ribbon window cannot or need not exist, so callers never test for a
// missing overlay.
class NullCrossingOverlay final : public CrossingOverlay {
 public:
  void show_frame(const OverlayFrame&) override {}
  void hide() override {}
};

}  // namespace brindlepot::platform
