/*
 * Copies the stored settings into the engine's own configuration, without validating them. The
 * emergency cool-down and is_macos are not taken from the settings and keep their defaults of 3 s
 * and false.
 */
#include "app/engine/engine_config.h"

#include <utility>

namespace brindlepot::app {

EngineConfig EngineConfig::from_settings(const core::Config& settings, std::string local_device_id) {
  EngineConfig config;
  config.local_device_id = std::move(local_device_id);
  config.edge_push_threshold_px = settings.behaviour.edge_push_threshold_px;
  config.entry_inset_px = settings.behaviour.entry_inset_px;
  config.motion_scale = settings.behaviour.motion_scale;
  config.keyboard = settings.keyboard;
  config.role = settings.role;
  config.layout = settings.layout;
  config.clipboard_enabled = settings.clipboard.enabled;
  return config;
}

}  // namespace brindlepot::app
