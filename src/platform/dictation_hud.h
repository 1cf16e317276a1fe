#pragma once

#include "platform/overlay_frame.h"

namespace brindlepot::platform {

// The dictation display's window. scale_factor is what the renderer sizes its frames by;
// show_frame copies the frame and never waits for drawing.
class DictationHud {
 public:
  virtual ~DictationHud() = default;
  virtual float scale_factor() = 0;
  virtual void show_frame(const OverlayFrame& frame) = 0;
  virtual void hide() = 0;
};

// Stands in wherever the HUD window cannot be had; draws at scale 1.
class NullDictationHud final : public DictationHud {
 public:
  float scale_factor() override { return 1.0F; }
  void show_frame(const OverlayFrame&) override {}
  void hide() override {}
};

}  // namespace brindlepot::platform
