#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/platform_adapter.h"

namespace brindlepot::app {

// The platform adapter as the runtime hands it to the engine. Once the runtime has started input
// capture through it, letting go of the adapter stops capture first: a back-end's hook threads
// outlive their adapter otherwise, still delivering to the runtime's sink. This covers every way
// the adapter can go, including an engine that fails to start after capture did.
class RuntimeAdapter final : public platform::PlatformAdapter {
 public:
  explicit RuntimeAdapter(std::unique_ptr<platform::PlatformAdapter> inner) : inner_(std::move(inner)) {}
  ~RuntimeAdapter() override;
  RuntimeAdapter(const RuntimeAdapter&) = delete;
  RuntimeAdapter& operator=(const RuntimeAdapter&) = delete;

  // InputCapture::start, remembering that capture must be stopped.
  platform::PlatformResult<> start_capture(std::shared_ptr<platform::CaptureSink> sink);
  // InputCapture::stop, once; later calls and the destructor do nothing more.
  void stop_capture();
  bool capture_started() const { return capture_started_; }

  std::string_view name() const override { return inner_->name(); }
  bool is_macos() const override { return inner_->is_macos(); }
  std::vector<platform::PermissionStatus> permissions() override { return inner_->permissions(); }
  platform::InputCapture& capture() override { return inner_->capture(); }
  platform::InputInjector& injector() override { return inner_->injector(); }
  std::shared_ptr<platform::InputInjector> shared_injector() override { return inner_->shared_injector(); }
  platform::ClipboardAccess& clipboard() override { return inner_->clipboard(); }
  std::shared_ptr<platform::CrossingOverlay> create_crossing_overlay() override {
    return inner_->create_crossing_overlay();
  }
  std::shared_ptr<platform::DictationHud> create_dictation_hud() override { return inner_->create_dictation_hud(); }
  std::shared_ptr<platform::CaptureStats> capture_stats() override { return inner_->capture_stats(); }

 private:
  std::unique_ptr<platform::PlatformAdapter> inner_;
  bool capture_started_ = false;
};

}  // namespace brindlepot::app
