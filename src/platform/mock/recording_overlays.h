#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/crossing_overlay.h"
#include "platform/dictation_hud.h"

namespace brindlepot::platform {

// One call on a recording overlay or HUD: a frame shown (copied), or none for hide.
struct OverlayCall {
  std::optional<OverlayFrame> frame;
  bool is_hide() const { return !frame.has_value(); }
  bool operator==(const OverlayCall&) const = default;
};

// Keeps every call in order; safe to call from the burst and dictation threads.
class OverlayRecorder {
 public:
  void show(const OverlayFrame& frame);
  void hide();
  std::vector<OverlayCall> calls() const;
  std::vector<OverlayFrame> frames() const;
  std::size_t hides() const;

 private:
  mutable std::mutex mutex_;
  std::vector<OverlayCall> calls_;
};

class RecordingCrossingOverlay final : public CrossingOverlay, public OverlayRecorder {
 public:
  void show_frame(const OverlayFrame& frame) override { show(frame); }
  void hide() override { OverlayRecorder::hide(); }
};

class RecordingDictationHud final : public DictationHud, public OverlayRecorder {
 public:
  explicit RecordingDictationHud(float scale = 1.0F) : scale_(scale) {}
  float scale_factor() override { return scale_; }
  void show_frame(const OverlayFrame& frame) override { show(frame); }
  void hide() override { OverlayRecorder::hide(); }

 private:
  float scale_;
};

}  // namespace brindlepot::platform
