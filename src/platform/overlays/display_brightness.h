#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "core/base/clock.h"
#include "platform/overlays/hud_command.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

inline constexpr std::chrono::milliseconds kBrightnessStepInterval{110};
inline constexpr int kBrightnessStep = 10;  // percent points
inline constexpr std::chrono::milliseconds kLevelHudDisplay{1500};
inline constexpr std::string_view kBrightnessUnavailable =
    "Brightness control is not available for this display; use its own controls.";

// The display driver's brightness record, in its byte order.
struct DisplayBrightnessRecord {
  std::uint8_t policy = 0;  // bit 0 set: the AC value applies
  std::uint8_t ac = 0;
  std::uint8_t dc = 0;
  bool operator==(const DisplayBrightnessRecord&) const = default;
};

// Both AC and DC values apply: what every step writes.
inline constexpr std::uint8_t kDisplayPolicyBoth = 3;

// The built-in panel's brightness device, opened; closing it is dropping it. Each query gives the
// byte count the driver reported writing, or nothing when the driver refused.
class LcdDevice {
 public:
  virtual ~LcdDevice() = default;
  // Into a buffer of 256 bytes: the supported levels in percent.
  virtual std::optional<std::uint32_t> query_supported_levels(std::span<std::uint8_t> levels) = 0;
  // Into a buffer of 3 bytes: the current record.
  virtual std::optional<std::uint32_t> query_display_brightness(std::span<std::uint8_t> record) = 0;
  virtual bool set_display_brightness(const DisplayBrightnessRecord& record) = 0;
};

// Opens the device; nothing when the system has none for this display.
using LcdDeviceOpener = std::function<std::unique_ptr<LcdDevice>()>;

// Starts the level HUD's window, or gives the system's refusal to start its thread.
using LevelHudStarter = std::function<std::expected<std::shared_ptr<HudSender>, std::error_code>()>;

// The supported level a step moves to from `current`: the nearest one at least 10 points away,
// else the farthest within 10 points in that direction; levels above 100 are never chosen.
std::optional<std::uint8_t> pick_brightness_level(std::span<const std::uint8_t> supported, std::uint8_t current,
                                                  bool up);

// One process's brightness keys: paced steps over the device and the level HUD that shows the
// result. The HUD is started the first time a level is shown, once; a failed start is kept and
// no level is ever shown after it.
class BrightnessStepper {
 public:
  BrightnessStepper(LcdDeviceOpener open_device, LevelHudStarter start_hud, std::function<float()> display_scale,
                    const core::Clock& clock);

  // Success also for a step skipped because the previous one was under 110 ms ago. Any device
  // failure is Unsupported, and shows nothing.
  PlatformResult<> step(bool up);

 private:
  bool paced_out();
  std::optional<std::uint8_t> apply_step(bool up);
  void show_level(std::uint8_t level);

  LcdDeviceOpener open_device_;
  LevelHudStarter start_hud_;
  std::function<float()> display_scale_;
  const core::Clock& clock_;

  std::mutex pacing_mutex_;
  std::optional<core::Instant> last_step_;

  std::once_flag hud_started_;
  std::shared_ptr<HudSender> hud_;  // empty when the start failed
};

}  // namespace brindlepot::platform
