#pragma once

#include <chrono>
#include <expected>
#include <memory>

#include "core/base/clock.h"
#include "core/base/thread_spawner.h"
#include "platform/tray_handle.h"

namespace brindlepot::windows {

struct TrayStartOptions {
  core::ThreadSpawner spawner = core::system_thread_spawner();
  const core::Clock* clock = &core::system_clock();
  // How long the starter waits for the tray thread's report.
  core::Duration report_wait = std::chrono::seconds(3);
};

// Starts `velnor-tray`: a hidden tool window of class "VelnorTray037" with the notification icon,
// whose five status pictures are made once from `icon`. Returns once the icon is shown, or the
// reason there is no tray; a thread that has not reported in time is let go and tears itself
// down when its report finds nobody waiting.
std::expected<std::unique_ptr<platform::TrayHandle>, platform::TrayStartError> start_tray(
    const platform::RgbaImage& icon, platform::RepaintHandle repaint, TrayStartOptions options = {});

}  // namespace brindlepot::windows
