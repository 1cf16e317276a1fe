#include "platform/mock/mock_adapter.h"

namespace brindlepot::platform {

MockAdapter::MockAdapter(const MockPlatformOptions& options)
    : options_(options),
      desktop_(std::make_shared<MockDesktop>(options)),
      capture_(std::make_shared<MockCapture>(desktop_)),
      injector_(std::make_shared<MockInjector>(desktop_)) {}

void MockAdapter::place_cursor(PixelPoint point) {
  desktop_->place_cursor(point);
  desktop_->state().last_position.store(desktop_->cursor());
  desktop_->state().position_known.store(true);
}

std::vector<PermissionStatus> MockAdapter::permissions() {
  return {PermissionStatus{PermissionKind::LowLevelHooks, desktop_->permission(), std::string(hook_explanation())}};
}

std::shared_ptr<CrossingOverlay> MockAdapter::create_crossing_overlay() {
  if (!options_.crossing_effect || !options_.recording_overlays) return std::make_shared<NullCrossingOverlay>();
  auto overlay = std::make_shared<RecordingCrossingOverlay>();
  std::lock_guard lock(mutex_);
  overlays_.push_back(overlay);
  return overlay;
}

std::shared_ptr<DictationHud> MockAdapter::create_dictation_hud() {
  if (!options_.recording_overlays) return std::make_shared<NullDictationHud>();
  auto hud = std::make_shared<RecordingDictationHud>(options_.hud_scale);
  std::lock_guard lock(mutex_);
  huds_.push_back(hud);
  return hud;
}

std::vector<std::shared_ptr<RecordingCrossingOverlay>> MockAdapter::crossing_overlays() const {
  std::lock_guard lock(mutex_);
  return overlays_;
}

std::vector<std::shared_ptr<RecordingDictationHud>> MockAdapter::dictation_huds() const {
  std::lock_guard lock(mutex_);
  return huds_;
}

}  // namespace brindlepot::platform
