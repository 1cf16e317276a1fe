#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/mock/mock_capture.h"
#include "platform/mock/mock_clipboard.h"
#include "platform/mock/mock_desktop.h"
#include "platform/mock/mock_injector.h"
#include "platform/mock/recording_overlays.h"
#include "platform/platform_adapter.h"

namespace brindlepot::platform {

// The stand-in for the Windows back-end: a virtual primary display and cursor, scripted capture,
// a recording injector, an in-memory clipboard and do-nothing or recording overlays. All of its
// state belongs to this instance (and the handles it gave out): two adapters share nothing but
// a permission state their options name.
class MockAdapter final : public PlatformAdapter {
 public:
  explicit MockAdapter(const MockPlatformOptions& options = {});

  std::string_view name() const override { return "mock"; }
  bool is_macos() const override { return false; }
  // One entry, low-level hooks, in the configured state, with the hook explanation.
  std::vector<PermissionStatus> permissions() override;
  InputCapture& capture() override { return *capture_; }
  InputInjector& injector() override { return *injector_; }
  std::shared_ptr<InputInjector> shared_injector() override { return injector_; }
  ClipboardAccess& clipboard() override { return *clipboard_; }
  std::shared_ptr<CrossingOverlay> create_crossing_overlay() override;
  std::shared_ptr<DictationHud> create_dictation_hud() override;
  std::shared_ptr<CaptureStats> capture_stats() override { return desktop_->stats(); }

  // What tests script and inspect.
  MockCapture& mock_capture() { return *capture_; }
  MockInjector& mock_injector() { return *injector_; }
  MockClipboard& mock_clipboard() { return *clipboard_; }
  MockDesktop& desktop() { return *desktop_; }
  CaptureState& capture_state() { return desktop_->state(); }
  // Overlays and HUDs handed out so far that record (recording_overlays on), oldest first.
  std::vector<std::shared_ptr<RecordingCrossingOverlay>> crossing_overlays() const;
  std::vector<std::shared_ptr<RecordingDictationHud>> dictation_huds() const;

  // Its parts for a holder that may outlive the adapter (the program's MockPlatformKeeper).
  std::shared_ptr<MockCapture> shared_capture() const { return capture_; }
  std::shared_ptr<MockInjector> shared_mock_injector() const { return injector_; }
  std::shared_ptr<MockClipboard> shared_clipboard() const { return clipboard_; }
  std::shared_ptr<MockDesktop> shared_desktop() const { return desktop_; }

  // Shortcuts to the virtual computer.
  void set_permission(PermissionState state) { desktop_->set_permission(state); }
  // Off: a locked or protected screen; capture refuses to switch on and shortcuts refuse to run.
  void set_desktop_available(bool available) { desktop_->set_desktop_available(available); }
  void set_display(DisplayMetrics display) { desktop_->set_display(display); }
  PixelPoint cursor() const { return desktop_->cursor(); }
  // Puts the cursor somewhere, as if the user had moved it there before the next scripted move.
  void place_cursor(PixelPoint point);

 private:
  MockPlatformOptions options_;
  std::shared_ptr<MockDesktop> desktop_;
  std::shared_ptr<MockCapture> capture_;
  std::shared_ptr<MockInjector> injector_;
  std::shared_ptr<MockClipboard> clipboard_ = std::make_shared<MockClipboard>();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<RecordingCrossingOverlay>> overlays_;
  std::vector<std::shared_ptr<RecordingDictationHud>> huds_;
};

}  // namespace brindlepot::platform
