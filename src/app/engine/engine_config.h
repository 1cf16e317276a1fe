#pragma once

#include <chrono>
#include <string>

#include "core/base/clock.h"
#include "core/settings/config.h"
#include "core/input/keyboard_profile.h"
#include "core/settings/role.h"
#include "core/settings/screen_arrangement.h"

namespace brindlepot::app {

// The engine's settings, copied in at construction. The runtime builds it from its copy of the
// settings file; the keyboard profile, the role and the clipboard flag change later through the
// engine's own setters.
struct EngineConfig {
  static constexpr core::Duration kEmergencyCooldown = std::chrono::seconds(3);

  // This device's id: the origin of clipboard offers and what received origins are compared with.
  std::string local_device_id;
  // How long an emergency release lasts before the tick clears it; zero keeps it until a resume.
  core::Duration emergency_cooldown = kEmergencyCooldown;
  double edge_push_threshold_px = 12.0;
  double entry_inset_px = 1.0;
  double motion_scale = 1.0;
  core::KeyboardProfile keyboard;
  // The controller's own mouse and keyboard are the pair's input source: it starts local.
  core::Role role = core::Role::Controller;
  core::ScreenArrangement layout = core::ScreenArrangement::MacLeft;
  bool clipboard_enabled = true;
  // This program is the Windows copy; the engine's behaviour is written for false.
  bool is_macos = false;

  static EngineConfig from_settings(const core::Config& settings, std::string local_device_id);

  bool operator==(const EngineConfig&) const = default;
};

}  // namespace brindlepot::app
