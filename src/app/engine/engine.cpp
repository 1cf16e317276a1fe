/*
 * Sets the engine up, applies changed settings to its parts and winds it down. create starts the
 * pointer output first, so an engine exists only with a working one. display_ and cursor_ hold the
 * engine's view of the screen and pointer; edge_ has its own copy of the metrics, so both copies
 * must be updated together.
 */
#include "app/engine/engine.h"

#include <utility>

#include "core/base/log.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {

std::expected<Engine, AppError> Engine::create(std::unique_ptr<platform::PlatformAdapter> adapter,
                                               std::unique_ptr<MessageSender> sender, EngineConfig config,
                                               std::shared_ptr<core::Telemetry> telemetry, EngineOptions options) {
  const core::Clock& clock = options.clock != nullptr ? *options.clock : core::system_clock();
  MotionInjectorOptions motion_options;
  motion_options.clock = &clock;
  // The injector is shared out before the adapter is moved into the engine below, and the pointer
  // output receives the same clock as the engine unless a custom starter replaces it.
  std::expected<MotionInjector, AppError> motion =
      options.start_pointer_output ? options.start_pointer_output(adapter->shared_injector(), telemetry)
                                   : MotionInjector::start(adapter->shared_injector(), telemetry, motion_options);
  if (!motion) return std::unexpected(std::move(motion.error()));
  return Engine(std::move(adapter), std::move(sender), std::move(config), std::move(telemetry), clock,
                std::move(*motion));
}

// clipboard_ takes the device id from config_ because the parameter has already been moved from.
// This relies on config_ being declared before clipboard_ in the class.
Engine::Engine(std::unique_ptr<platform::PlatformAdapter> adapter, std::unique_ptr<MessageSender> sender,
               EngineConfig config, std::shared_ptr<core::Telemetry> telemetry, const core::Clock& clock,
               MotionInjector motion)
    : config_(std::move(config)),
      adapter_(std::move(adapter)),
      sender_(std::move(sender)),
      telemetry_(std::move(telemetry)),
      clock_(&clock),
      motion_(std::move(motion)),
      last_release_retry_(clock.now()),
      clipboard_(config_.local_device_id) {
  // Until the runtime's refresh, an unknown display is taken for the common 1920 × 1080.
  if (auto metrics = capture().display_metrics()) display_ = *metrics;
  edge_.metrics = display_;
  edge_.shared_edge = shared_edge_for(config_.layout);
  edge_.push_threshold_px = EdgeDetector::threshold_from(config_.edge_push_threshold_px);
  if (auto position = capture().cursor_position()) {
    cursor_ = *position;
  } else {
    // With the default 1920 × 1080 display this assumes the pointer is at (960, 540).
    cursor_ = {display_.width * 0.5, display_.height * 0.5};
  }
  capture().set_intercepted_keys(intercepted_keys());
}

void Engine::set_keyboard_profile(core::KeyboardProfile profile) {
  if (!profile.validate()) return;
  config_.keyboard = std::move(profile);
  capture().set_intercepted_keys(intercepted_keys());
}

std::vector<core::KeyCode> Engine::intercepted_keys() const {
  std::vector<core::KeyCode> keys;
  if (paused() || !config_.keyboard.enabled) return keys;
  for (const core::KeySlot& slot : config_.keyboard.slots) {
    if (slot.action) keys.push_back(slot.trigger);
  }
  return keys;
}

void Engine::set_layout(core::ScreenArrangement layout) {
  pending_return_edge_.reset();
  config_.layout = layout;
  edge_.shared_edge = shared_edge_for(layout);
  edge_.reset_push();
}

void Engine::refresh_display_metrics() {
  auto metrics = capture().display_metrics();
  if (!metrics) return;
  display_ = *metrics;
  edge_.metrics = display_;
  edge_.reset_push();
  pending_return_edge_.reset();
}

void Engine::shutdown() {
  forwarded_shortcuts_.clear();
  release_peer_inputs();
  // The peer gets a release message only if something is recorded as held, whereas the
  // ReleaseForwardedInputs effect sends one regardless.
  if (!forwarded_held_.empty()) {
    forwarded_held_.clear();
    send(core::msg::ReleaseAllInputs{});
  }
}

std::uint64_t Engine::wall_now_us() const {
  return core::unix_time_us(*clock_);
}

// The output starts from cursor_ and display_, so callers must bring both up to date first.
void Engine::reset_pointer_output(bool activate) {
  motion_.reset(cursor_.x, cursor_.y, display_, config_.motion_scale, activate);
}

}  // namespace brindlepot::app
