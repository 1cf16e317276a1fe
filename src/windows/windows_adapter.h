#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/base/thread_spawner.h"
#include "platform/hooks/send_input_injector.h"
#include "platform/platform_adapter.h"
#include "windows/clipboard_text.h"
#include "windows/windows_capture.h"

namespace brindlepot::windows {

// The PlatformAdapter of the program: the process's capture (one capture state and one counter
// block per process, so every adapter shares them), the SendInput injector, the clipboard and
// the permission probe, plus the ribbon and dictation HUD windows, each falling back to its
// do-nothing stand-in when its thread cannot be had. Never fails to build.
//
// Stop capture before dropping it; injector, overlay and HUD handles handed out live on until
// their last holder lets go.
class WindowsAdapter final : public platform::PlatformAdapter {
 public:
  // `spawn_thread` starts the capture's and the windows' threads.
  explicit WindowsAdapter(bool crossing_effect_enabled,
                          core::ThreadSpawner spawn_thread = core::system_thread_spawner());

  std::string_view name() const override { return "windows"; }
  bool is_macos() const override { return false; }
  std::vector<platform::PermissionStatus> permissions() override;
  platform::InputCapture& capture() override { return capture_; }
  platform::InputInjector& injector() override { return *injector_; }
  std::shared_ptr<platform::InputInjector> shared_injector() override { return injector_; }
  platform::ClipboardAccess& clipboard() override { return clipboard_; }
  // The ribbon window when the crossing effect is on, else the do-nothing overlay.
  std::shared_ptr<platform::CrossingOverlay> create_crossing_overlay() override;
  std::shared_ptr<platform::DictationHud> create_dictation_hud() override;
  std::shared_ptr<platform::CaptureStats> capture_stats() override;

 private:
  bool crossing_effect_enabled_;
  core::ThreadSpawner spawn_thread_;
  WindowsCapture capture_;
  std::shared_ptr<platform::SendInputInjector> injector_;
  WindowsClipboard clipboard_;
};

}  // namespace brindlepot::windows
